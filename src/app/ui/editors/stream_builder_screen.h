#pragma once

// The full-page editor of the one saved stream: a name and an ordered list of focus windows and rests. Focus
// windows are added with a rest before each but the first, renamed in place, given minutes with a slider dialog,
// cycled through the feedback modes and previewed; entries are reordered from their drag handles and deleted by
// swiping. Nothing is stored here: Save hands the stream, without leading or trailing rests, to the opener.

#include <QDate>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/models.h"

class QLabel;
class QLineEdit;

namespace pestrel {

class PrimaryButton;
class ReorderableList;

struct StreamBuilderScreenArgs {
    SessionStreamRef stream;                            // null: start empty
    std::function<void(SessionStreamRef)> onSave;       // receives the finished stream
    std::function<void()> onDiscard;                    // leaves without saving (also the back arrow)
    std::function<void(FeedbackMode)> onPreviewPhrase;  // plays a phrase of the mode
    Duration maxDuration = std::chrono::hours(24);      // longest allowed segment
    std::function<QDate()> today;                       // empty: the system's local date
};

// The minutes dialog of the builder's cards: `initial` clamped to 1..maxMinutes, a slider of whole minutes,
// "Cancel" and "Save"; `done` gets the minutes or nothing.
void showDurationDialog(QWidget* parent, std::int64_t initialMinutes, int maxMinutes, const QString& title,
                        std::function<void(std::optional<int>)> done);

class StreamBuilderScreen final : public QWidget {
    Q_OBJECT
public:
    // One entry of the list: an id unique within this opening of the screen and its segment.
    struct SegmentItem {
        int id;
        Segment segment;
    };

    explicit StreamBuilderScreen(StreamBuilderScreenArgs args, QWidget* parent = nullptr);
    ~StreamBuilderScreen() override;

    void addFocusWindow();
    // Moves the entry at oldIndex so that it ends at newIndex.
    void onReorder(int oldIndex, int newIndex);
    bool canSave() const;
    // Calls onSave with the stripped segments and the trimmed name (today's date when blank).
    void save();

    const std::vector<SegmentItem>& items() const { return items_; }
    int maxMinutes() const { return maxMinutes_; }
    // The list row showing entry `id` (the card in its swipe wrapper), or null.
    QWidget* card(int id) const;
    ReorderableList* list() const { return list_; }

private:
    // The edits the cards make to entry `id`.
    void deleteItem(int id);
    void renameFocus(int id, const std::string& name);
    void rescheduleFocus(int id, Duration duration);
    void remodeFocus(int id, FeedbackMode mode);
    void rescheduleRest(int id, Duration duration);
    // The segments without rests at either end; rests between focus windows stay.
    std::vector<Segment> strippedSegments() const;
    // Today's local date as yyyy-MM-dd.
    QString todayLabel() const;

    void rebuild();
    QWidget* buildCard(const SegmentItem& item);
    template <class F>
    void replaceFocus(int id, F change);

    StreamBuilderScreenArgs args_;
    int maxMinutes_;
    std::vector<SegmentItem> items_;
    int nextId_ = 0;
    QLineEdit* nameEdit_ = nullptr;
    ReorderableList* list_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QWidget* listArea_ = nullptr;
    PrimaryButton* saveButton_ = nullptr;
    std::map<int, QWidget*> cards_;
};

}  // namespace pestrel
