#pragma once

// The history page: the all-time top ten by score, then the five latest sessions outside it (the cards are in
// history_rows.h). Leaderboard rows rename and relabel in place; every row can be swiped away, or deleted with the
// Delete key, after a confirmation. The page only shows entries and reports what the user asked for; its loader,
// HistoryScreenLoader (history_screen_loader.h), does the store work and hands a fresh list back after each
// operation.

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/models.h"
#include "store/history_export.h"
#include "store/session_record.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pestrel {

class SwipeToDismiss;

// What the page shows of one record.
struct SessionEntry {
    std::string id;
    std::string name;
    std::string label;
    int scorePercent = 0;
    LocalDateTime completedAt;
};

// The entry of `record`, or nothing when its completion time cannot be read.
std::optional<SessionEntry> toEntry(const SessionRecord& record);
// Leaderboard order: higher score first; on equal scores the later completion first.
bool compareForLeaderboard(const SessionEntry& a, const SessionEntry& b);
// The local date as "2025-03-04".
QString formatDate(LocalDateTime time);
// Asks "Delete session?" over `context`; `done` gets true only when "Delete" was pressed.
void confirmDeleteDialog(QWidget* context, const std::string& name, std::function<void(bool)> done);

// What the page asks its owner to do; each is started without waiting.
struct HistoryActions {
    std::function<void(const std::string& id, const std::string& name)> onRename;
    std::function<void(const std::string& id, const std::string& label)> onRelabel;
    std::function<void(const std::string& id)> onDelete;
    // The top bar's "Stats" button and its menu; a missing action leaves its control out.
    std::function<void()> onStats;
    std::function<void(ExportFormat format)> onExport;
    std::function<void()> onImport;
};

class HistoryScreen final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryScreen(HistoryActions actions, QWidget* parent = nullptr);

    // Shows `entries` (in history-file order). Rows of records that stay in the same part keep their widgets,
    // and with them any edit in progress.
    void setEntries(std::vector<SessionEntry> entries);
    // The entries shown, in history-file order. Only they are kept: a long history is held once, by the loader.
    const std::vector<SessionEntry>& entries() const { return entries_; }

    // The shown rows' keys in order: "leaderboard-<id>" and "recent-<id>".
    QStringList rowKeys() const;
    // The swipeable row with `key`, or null.
    SwipeToDismiss* row(const QString& key) const;

private:
    SwipeToDismiss* makeRow(const QString& key, QWidget* card, std::function<const SessionEntry&()> entryOf);

    HistoryActions actions_;
    std::vector<SessionEntry> entries_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QLabel* empty_;
    QLabel* topHeading_;
    QLabel* recentHeading_;
    std::map<QString, SwipeToDismiss*> rows_;
    QStringList order_;
};

}  // namespace pestrel
