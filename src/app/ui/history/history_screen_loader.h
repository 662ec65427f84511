#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "store/history_export.h"
#include "store/session_record.h"

namespace pestrel {

class Clock;
class HistoryScreen;
class LocalStore;
class StatsScreen;

// The history page with its store work: loads the records when shown and again after each rename, relabel,
// delete or import. It reads the file afresh for every operation and never watches it. From its top bar it opens
// the statistics page and exports or imports the history through the desktop's file dialog.
class HistoryScreenLoader final : public QWidget {
    Q_OBJECT
public:
    // `clock` is the app's clock, which the statistics page asks for the date.
    HistoryScreenLoader(LocalStore& store, const Clock& clock, QWidget* parent = nullptr);

    HistoryScreen* screen() const { return screen_; }
    // The records as last loaded, in file order.
    const std::vector<SessionRecord>& records() const;

    // Loads the records and shows them.
    void reload();
    // Deletes the record, then reloads.
    void deleteRecord(const std::string& id);
    // Renames the record when it is still there, then reloads; a failed write ends without a reload.
    void rename(const std::string& id, const std::string& name);
    // Relabels the record in the same way.
    void relabel(const std::string& id, const std::string& label);
    // Asks where to save the history as `format`, writes it there and says how it went.
    void exportHistory(ExportFormat format);
    // Asks for a history or JSON export to read, adds its new records, reloads and says what it added.
    void importHistory();

signals:
    // A load finished and its records are shown.
    void reloaded();
    // The statistics page was opened over this one.
    void statsOpened(StatsScreen* page);
    // An export or import ended; `message` is what the page told the user.
    void transferFinished(bool ok, const QString& message);

private:
    // Pushes the statistics page over this one.
    void openStats();
    void tell(bool ok, const QString& title, const QString& message);
    void update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change);

    LocalStore& store_;
    const Clock& clock_;
    HistoryScreen* screen_;
    // The last load that finished: the records stay where it put them rather than be copied.
    QFuture<std::vector<SessionRecord>> loaded_;
};

}  // namespace pestrel
