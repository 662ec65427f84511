/*
 * Builds the stream editor page: a name field, a scrollable reorderable list of cards for focus
 * windows and rests, an add button, and Discard and Save. The entries live in items_. Each card
 * edit goes through a callback bound to the entry's id, replaces that entry's segment in items_,
 * and then calls rebuild. rebuild updates existing cards in place and creates cards only for new
 * ids. Each card sits in a SwipeToDismiss row whose swipe deletes the entry, and the list's
 * reorder callback moves entries in items_. Save gets an action only while at least one focus
 * window exists.
 */
#include "ui/editors/stream_builder_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/reorderable_list.h"
#include "toolkit/widgets/swipe_to_dismiss.h"
#include "ui/editors/edit_timer_screen.h"
#include "ui/editors/value_dialogs.h"
#include "ui/style/controls.h"
#include "ui/style/display_text.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/page_bar.h"
#include "ui/style/swipe_delete.h"
#include "ui/style/theme.h"
#include "ui/style/themed_dialog.h"

namespace pestrel {

namespace {

// Truncates towards zero to whole minutes, so 90 seconds gives 1 and 59 seconds gives 0.
std::int64_t wholeMinutes(Duration d) {
    return std::chrono::duration_cast<std::chrono::minutes>(d).count();
}

// Builds the grip icon for a card, drawn at the label's device pixel ratio. The fixed size leaves
// 2 pixels on each side, so a 22 pixel icon sits in a 26 by 26 label.
QLabel* dragHandle(int size, const QColor& color) {
    auto* handle = plainLabel();
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setAccessibleName(StreamBuilderScreen::tr("Drag to reorder"));
    handle->setToolTip(StreamBuilderScreen::tr("Drag to reorder"));
    handle->setPixmap(iconPixmap(IconKind::dragHandle, color, size, handle->devicePixelRatioF()));
    handle->setFixedSize(size + 4, size + 4);
    handle->setAlignment(Qt::AlignCenter);
    return handle;
}

// A flat button with a hand cursor used as tappable text; callers set its text and style.
QPushButton* linkButton(const QString& objectName) {
    auto* b = new QPushButton;
    b->setObjectName(objectName);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A card of the list; the builder hands it each new value of its entry.
class SegmentCard : public QWidget {
public:
    // Called by the builder with the entry's latest segment on every rebuild; each card expects
    // the segment kind it was built for.
    virtual void setSegment(const Segment& segment) = 0;
    // The handle drags start from.
    QWidget* handle() const { return handle_; }

protected:
    // Set by each subclass constructor to its grip label; the builder registers it with the list
    // as the row's drag handle.
    QWidget* handle_ = nullptr;
};

// The edits a focus card reports; buildCard binds each one to the card's entry id, so the card
// never touches the builder's entries itself.
struct FocusCallbacks {
    std::function<void(const std::string&)> onRename;
    std::function<void(Duration)> onReschedule;
    std::function<void(FeedbackMode)> onRemode;
    std::function<void()> onPreview;
};

// A focus window card: a name that turns into a text field when tapped, a duration button that
// opens the minutes dialog, a mode badge that steps to the next feedback mode, and a preview
// button.
class FocusCard final : public SegmentCard {
public:
    // Builds every widget first and ends with setSegment, which fills in all texts from the
    // window, so the widget pointers must be set before that call.
    FocusCard(int id, const FocusWindowRef& window, int maxMinutes, FocusCallbacks callbacks)
        : maxMinutes_(maxMinutes), callbacks_(std::move(callbacks)) {
        setObjectName(QStringLiteral("focusCard_%1").arg(id));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                          .arg(objectName(), Theme::surface.name(), Theme::outline.name()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        handle_ = dragHandle(22, Theme::textMuted);
        row->addWidget(handle_);

        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        // Index 0 of this stack shows the name button and index 1 the editor row; startEditing and
        // saveName switch between them.
        nameStack_ = new QStackedLayout;
        name_ = linkButton(QStringLiteral("focusName"));
        name_->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; text-align: left; font-weight: 700;"
                           " font-size: 11pt; padding: 2px 4px; }"));
        connect(name_, &QPushButton::clicked, this, [this] { startEditing(); });
        nameStack_->addWidget(name_);
        auto* editor = new QWidget;
        auto* editorRow = new QHBoxLayout(editor);
        editorRow->setContentsMargins(0, 0, 0, 0);
        editorRow->setSpacing(4);
        nameEditor_ = new QLineEdit;
        nameEditor_->setObjectName(QStringLiteral("focusNameField"));
        nameEditor_->setAccessibleName(StreamBuilderScreen::tr("Window name"));
        nameEditor_->setStyleSheet(QStringLiteral("QLineEdit { padding: 3px 6px; }"));
        // editingFinished fires on Return and on focus loss. saveName returns early once editing
        // has ended, so the field, the Done button and the outside-press filter end one edit only
        // once between them.
        connect(nameEditor_, &QLineEdit::editingFinished, this, [this] { saveName(); });
        auto* done = new QToolButton;
        done->setObjectName(QStringLiteral("renameDone"));
        done->setAccessibleName(StreamBuilderScreen::tr("Done"));
        done->setAutoRaise(true);
        done->setIcon(makeIcon(IconKind::check, Theme::accent));
        connect(done, &QToolButton::clicked, this, [this] { saveName(); });
        editorRow->addWidget(nameEditor_, 1);
        editorRow->addWidget(done);
        nameStack_->addWidget(editor);
        column->addLayout(nameStack_);

        auto* details = new QHBoxLayout;
        details->setSpacing(8);
        duration_ = linkButton(QStringLiteral("focusDuration"));
        duration_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; padding: 2px 4px; }")
                                     .arg(Theme::textMuted.name()));
        connect(duration_, &QPushButton::clicked, this, [this] { editDuration(); });
        details->addWidget(duration_);
        // The badge starts from the mode given at construction; later modes reach it through
        // setSegment.
        badge_ = new ModeBadge(window->mode, [this] { cycleMode(); });
        badge_->setObjectName(QStringLiteral("modeBadge"));
        details->addWidget(badge_);
        details->addStretch(1);
        column->addLayout(details);
        row->addLayout(column, 1);

        auto* play = new QToolButton;
        play->setObjectName(QStringLiteral("previewButton"));
        play->setToolTip(StreamBuilderScreen::tr("Preview"));
        play->setAccessibleName(StreamBuilderScreen::tr("Preview"));
        play->setAutoRaise(true);
        play->setIconSize(QSize(22, 22));
        play->setIcon(makeIcon(IconKind::play, Theme::textPrimary));
        connect(play, &QToolButton::clicked, this, [this] { callbacks_.onPreview(); });
        row->addWidget(play);
        setSegment(window);
    }

    void setSegment(const Segment& segment) override {
        // The segment must be a focus window, because asFocusWindow's result is dereferenced
        // without a check.
        window_ = *asFocusWindow(segment);
        const QString name = QString::fromStdString(window_->name);
        // While editing, the field keeps what the user typed; otherwise it is set to the stored
        // name, so the next edit starts from it.
        if (!editing_ && nameEditor_->text() != name) nameEditor_->setText(name);
        // The button shows a shortened name, with the full name in the tool tip and a
        // length-limited form in the accessible name.
        name_->setText(shortenedForDisplay(name));
        name_->setToolTip(fullTextToolTip(name));
        name_->setAccessibleName(StreamBuilderScreen::tr("Rename %1").arg(shortenedForDisplay(name, kToolTipLimit)));
        const QString label = formatDurationLabel(window_->duration);
        duration_->setText(label);
        duration_->setAccessibleName(StreamBuilderScreen::tr("%1. Tap to change.").arg(label));
        badge_->setMode(window_->mode);
    }

    bool editing() const { return editing_; }

protected:
    // While the name is edited, a press anywhere outside the field saves it: presses on the card, its handle or
    // the empty part of the list move no focus, so the field would not notice them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is installed on the whole application only while editing, so it sees presses
        // on every widget; the press position is tested against the field's rectangle in global
        // coordinates.
        if (editing_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!QRect(nameEditor_->mapToGlobal(QPoint(0, 0)), nameEditor_->size()).contains(at)) saveName();
        }
        // The press is never consumed, so the pressed widget still receives it after the name is
        // saved.
        return SegmentCard::eventFilter(watched, event);
    }

private:
    // Shows the editor row and focuses the name with all of it selected, so typing replaces it. It
    // then starts watching every press in the application.
    void startEditing() {
        editing_ = true;
        nameStack_->setCurrentIndex(1);
        nameEditor_->setFocus();
        nameEditor_->selectAll();
        qApp->installEventFilter(this);
    }

    void saveName() {
        if (!editing_) return;
        editing_ = false;
        // Clearing editing_ first makes repeat calls return early; the application filter
        // installed by startEditing is removed here.
        qApp->removeEventFilter(this);
        nameStack_->setCurrentIndex(0);
        const QString name = nameEditor_->text().trimmed();
        // A blank or all-space name is not saved: the field goes back to the stored name and the
        // builder is not called.
        if (!name.isEmpty()) {
            // onRename leads to a rebuild that calls setSegment on this card with the new name;
            // editing_ is already false, so the field is refreshed too.
            callbacks_.onRename(name.toStdString());
        } else {
            nameEditor_->setText(QString::fromStdString(window_->name));
        }
    }

    // The card does not change its own badge; the new mode comes back through the builder's
    // rebuild and setSegment.
    void cycleMode() { callbacks_.onRemode(nextFeedbackMode(window_->mode)); }

    void editDuration() {
        // The QPointer becomes null if the card is destroyed before the dialog answers, and then
        // the answer is dropped; a cancel gives no minutes and changes nothing.
        QPointer<FocusCard> self(this);
        showDurationDialog(this, wholeMinutes(window_->duration), maxMinutes_,
                           StreamBuilderScreen::tr("Focus duration"), [self](std::optional<int> m) {
                               if (self && m) self->callbacks_.onReschedule(std::chrono::minutes(*m));
                           });
    }

    // Upper bound of the minutes slider, passed in from the builder's maxMinutes_.
    int maxMinutes_;
    FocusCallbacks callbacks_;
    // The reference last given to setSegment; the duration dialog and mode cycling read the
    // current values from it.
    FocusWindowRef window_;
    bool editing_ = false;
    QStackedLayout* nameStack_;
    QPushButton* name_;
    QLineEdit* nameEditor_;
    QPushButton* duration_;
    ModeBadge* badge_;
};

// A rest card: a small grip and a duration button that opens the same minutes dialog as focus
// windows.
class RestCard final : public SegmentCard {
public:
    RestCard(int id, const RestIntervalRef& rest, int maxMinutes, std::function<void(Duration)> onReschedule)
        : maxMinutes_(maxMinutes), onReschedule_(std::move(onReschedule)) {
        setObjectName(QStringLiteral("restCard_%1").arg(id));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(
            QStringLiteral("#%1 { background: rgba(23, 27, 34, 0.55); border-radius: 12px; }").arg(objectName()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 2, 8, 2);
        row->setSpacing(6);
        handle_ = dragHandle(16, Theme::textMuted);
        row->addWidget(handle_);
        label_ = linkButton(QStringLiteral("restDuration"));
        label_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; font-size: 9pt;"
                                             " padding: 2px 4px; }")
                                  .arg(Theme::textMuted.name()));
        connect(label_, &QPushButton::clicked, this, [this] { editDuration(); });
        row->addWidget(label_);
        row->addStretch(1);
        setSegment(rest);
    }

    void setSegment(const Segment& segment) override {
        // std::get throws if the segment is not a rest, so the builder must pass only rests to
        // this card.
        rest_ = std::get<RestIntervalRef>(segment);
        const QString label = formatDurationLabel(rest_->duration);
        label_->setText(StreamBuilderScreen::tr("Rest %1").arg(label));
        label_->setAccessibleName(StreamBuilderScreen::tr("Rest, %1. Tap to change.").arg(label));
    }

private:
    void editDuration() {
        // Same lifetime guard as in FocusCard::editDuration.
        QPointer<RestCard> self(this);
        showDurationDialog(this, wholeMinutes(rest_->duration), maxMinutes_, StreamBuilderScreen::tr("Rest duration"),
                           [self](std::optional<int> m) {
                               if (self && m) self->onReschedule_(std::chrono::minutes(*m));
                           });
    }

    int maxMinutes_;
    std::function<void(Duration)> onReschedule_;
    RestIntervalRef rest_;
    QPushButton* label_;
};

}  // namespace

// Shows a large minutes label above a slider; the label follows the slider while it moves.
void showDurationDialog(QWidget* parent, std::int64_t initialMinutes, int maxMinutes, const QString& title,
                        std::function<void(std::optional<int>)> done) {
    auto* dialog = themedDialog(title, parent);
    // The start and the slider's top stay at least 1 even when maxMinutes is 0 or less. Initial 0
    // starts at 1, and initial 120 with a limit of 90 starts at 90.
    const int start = static_cast<int>(std::clamp<std::int64_t>(initialMinutes, 1, std::max(1, maxMinutes)));
    auto* value = plainLabel(StreamBuilderScreen::tr("%n min", nullptr, start));
    value->setObjectName(QStringLiteral("minutesValue"));
    value->setFont(pixelSizedFont(value->font(), 22, QFont::DemiBold));
    value->setAlignment(Qt::AlignCenter);
    QSlider* slider = makeAccentSlider(1, std::max(1, maxMinutes), start, title);
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value](int m) { value->setText(StreamBuilderScreen::tr("%n min", nullptr, m)); });
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(value);
    layout->addWidget(slider);
    dialog->setContent(content);
    // Cancel finishes with an invalid QVariant, which the present callback maps to no value, like
    // a dismissal.
    dialog->addButton(StreamBuilderScreen::tr("Cancel"), QVariant());
    // Save finishes with the slider's whole minutes as an int.
    dialog->addActionButton(
        StreamBuilderScreen::tr("Save"), [dialog, slider] { dialog->finishWith(slider->value()); },
        ModalDialog::ButtonRole::primary);
    dialog->present([done = std::move(done)](std::optional<QVariant> result) {
        // result is empty on dismissal and invalid on Cancel; both reach done as nullopt.
        done(result && result->isValid() ? std::optional<int>(result->toInt()) : std::nullopt);
    });
}

// The cap is the allowed segment length in whole minutes, kept in 1..90: the default 24 hours
// gives 90, and 30 seconds gives 1.
StreamBuilderScreen::StreamBuilderScreen(StreamBuilderScreenArgs args, QWidget* parent)
    : QWidget(parent),
      args_(std::move(args)),
      maxMinutes_(static_cast<int>(std::clamp<std::int64_t>(wholeMinutes(args_.maxDuration), 1, 90))) {
    setObjectName(QStringLiteral("streamBuilderScreen"));
    setAutoFillBackground(true);
    if (args_.stream) {
        // Each loaded segment gets a fresh id from nextId_. Ids are only ever incremented and
        // never reused, so a card id names the same entry for the screen's whole life.
        for (const Segment& s : args_.stream->segments) items_.push_back(SegmentItem{nextId_++, s});
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The page bar's back action leaves the same way as Discard.
    root->addWidget(makePageBar(tr("Build a stream"), [this] {
        if (args_.onDiscard) args_.onDiscard();
    }));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 16);
    body->setSpacing(10);
    auto* caption = plainLabel(tr("Stream name"));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary.name()));
    body->addWidget(caption);
    // A new stream is named after today's date; an existing one keeps its stored name.
    nameEdit_ = new QLineEdit(args_.stream ? QString::fromStdString(args_.stream->name) : todayLabel());
    nameEdit_->setObjectName(QStringLiteral("streamNameField"));
    nameEdit_->setAccessibleName(tr("Stream name"));
    body->addWidget(nameEdit_);

    emptyHint_ = plainLabel(tr("No focus windows yet \u2014 add one below."));
    emptyHint_->setObjectName(QStringLiteral("emptyHint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    emptyHint_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textMuted.name()));
    // The hint and the scroll area share the body's stretch; rebuild shows exactly one of them.
    body->addWidget(emptyHint_, 1);

    list_ = new ReorderableList;
    list_->setSpacing(8);
    // The list reports moves by index; onReorder applies them to items_ and rebuilds.
    list_->setOnReorder([this](int from, int to) { onReorder(from, to); });
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("streamList"));
    scroll->setWidget(list_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    listArea_ = scroll;
    body->addWidget(scroll, 1);

    auto* add = new QPushButton(makeIcon(IconKind::add, Theme::accent), tr("Add focus window"));
    add->setObjectName(QStringLiteral("addFocusWindowButton"));
    add->setAccessibleName(tr("Add focus window"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                      " border-radius: 8px; padding: 9px 16px; }"
                                      "QPushButton:focus { border: 2px solid %1; padding: 8px 15px; }")
                           .arg(Theme::accent.name(), Theme::outline.name()));
    connect(add, &QPushButton::clicked, this, &StreamBuilderScreen::addFocusWindow);
    body->addWidget(add);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* discard = new SecondaryButton(tr("Discard"), [this] {
        if (args_.onDiscard) args_.onDiscard();
    });
    discard->setObjectName(QStringLiteral("discardButton"));
    discard->setExpand(true);
    // Save starts with no action; rebuild attaches save() only while canSave holds.
    saveButton_ = new PrimaryButton(tr("Save"), {});
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setExpand(true);
    buttons->addWidget(discard, 1);
    buttons->addWidget(saveButton_, 1);
    body->addLayout(buttons);
    root->addLayout(body, 1);
    // Creates the cards for any loaded entries and sets the hint, list and Save state.
    rebuild();
}

StreamBuilderScreen::~StreamBuilderScreen() {
    // A name being edited is not saved into a screen that is going away: its field reports the edit as it loses
    // the focus while the widgets are taken down, after this screen's own parts are gone.
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->blockSignals(true);
}

QString StreamBuilderScreen::todayLabel() const {
    // An injected date provider takes precedence over the system date. The year is zero-padded to
    // four digits and the month and day to two.
    const QDate d = args_.today ? args_.today() : QDate::currentDate();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QWidget* StreamBuilderScreen::card(int id) const {
    const auto it = cards_.find(id);
    return it == cards_.end() ? nullptr : it->second;
}

QWidget* StreamBuilderScreen::buildCard(const SegmentItem& item) {
    const int id = item.id;
    SegmentCard* c = nullptr;
    // Focus windows get a FocusCard whose callbacks all route back through the entry id; any other
    // segment is taken as a rest.
    if (const FocusWindowRef* w = asFocusWindow(item.segment)) {
        FocusCallbacks callbacks;
        callbacks.onRename = [this, id](const std::string& name) { renameFocus(id, name); };
        callbacks.onReschedule = [this, id](Duration d) { rescheduleFocus(id, d); };
        callbacks.onRemode = [this, id](FeedbackMode m) { remodeFocus(id, m); };
        // Preview looks the entry up in items_ at press time, so it plays the current mode rather
        // than the one the card was built with.
        callbacks.onPreview = [this, id] {
            for (const SegmentItem& i : items_) {
                if (i.id == id && args_.onPreviewPhrase) args_.onPreviewPhrase((*asFocusWindow(i.segment))->mode);
            }
        };
        c = new FocusCard(id, *w, maxMinutes_, std::move(callbacks));
    } else {
        c = new RestCard(id, std::get<RestIntervalRef>(item.segment), maxMinutes_,
                         [this, id](Duration d) { rescheduleRest(id, d); });
    }
    // Swiping a card from its end towards its start deletes it, over the danger colour with a delete icon.
    auto* swipe = new SwipeToDismiss(
        c, swipeDeleteBackground(20), [](std::function<void(bool)> answer) { answer(true); },
        [this, id] { deleteItem(id); });
    // The object name tells focus rows from rest rows, with the entry id appended; the
    // confirmation callback above answers yes at once, so a finished swipe deletes without asking.
    swipe->setObjectName(
        QString::fromLatin1(asFocusWindow(item.segment) ? "dismiss-focus-%1" : "dismiss-rest-%1").arg(id));
    // The grip inside the card is registered as this row's drag handle.
    list_->setDragHandle(swipe, c->handle());
    return swipe;
}

void StreamBuilderScreen::rebuild() {
    std::vector<QWidget*> order;
    std::map<int, QWidget*> kept;
    // Walks items_ in order: a row with a known id is reused and given the entry's current
    // segment, and a new id gets a freshly built row. Ids no longer in items_ are left out of both
    // cards_ and the list order.
    for (const SegmentItem& item : items_) {
        QWidget* c = card(item.id);
        if (c) {
            // Every row comes from buildCard as a SwipeToDismiss wrapping a SegmentCard, which
            // these casts rely on.
            static_cast<SegmentCard*>(static_cast<SwipeToDismiss*>(c)->child())->setSegment(item.segment);
        } else {
            c = buildCard(item);
        }
        kept[item.id] = c;
        order.push_back(c);
    }
    // cards_ now holds exactly the ids in items_.
    cards_ = std::move(kept);
    list_->setItems(order);
    emptyHint_->setVisible(items_.empty());
    listArea_->setVisible(!items_.empty());
    // Save's action is replaced on every rebuild, so it tracks whether a focus window exists; with
    // none, the button gets an empty action.
    saveButton_->setOnPressed(canSave() ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

void StreamBuilderScreen::addFocusWindow() {
    // Counted before the new window is added, so with two focus windows present the new one is
    // named Focus #3.
    const auto focusCount = std::count_if(items_.begin(), items_.end(),
                                          [](const SegmentItem& i) { return asFocusWindow(i.segment) != nullptr; });
    // A five-minute rest goes before each new window unless the list is empty. The new window
    // lasts 20 minutes, or the cap when that is smaller, and starts in taunt mode.
    if (!items_.empty()) items_.push_back(SegmentItem{nextId_++, makeRestInterval(std::chrono::minutes(5))});
    // The new window's name is stored as it stands, so it stays in the one language of stored names.
    items_.push_back(SegmentItem{nextId_++, makeFocusWindow({"Focus #" + std::to_string(focusCount + 1),
                                                             std::chrono::minutes(std::min(maxMinutes_, 20)),
                                                             FeedbackMode::taunt, std::nullopt, std::nullopt})});
    rebuild();
}

void StreamBuilderScreen::onReorder(int oldIndex, int newIndex) {
    const int n = static_cast<int>(items_.size());
    // Out-of-range indices are ignored.
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex >= n) return;
    SegmentItem moved = items_[static_cast<std::size_t>(oldIndex)];
    items_.erase(items_.begin() + oldIndex);
    // Erasing first shifts the later entries down, and inserting at newIndex then leaves the entry
    // exactly there: moving index 0 to 2 in a, b, c gives b, c, a.
    items_.insert(items_.begin() + newIndex, std::move(moved));
    rebuild();
}

void StreamBuilderScreen::deleteItem(int id) {
    // An unknown id removes nothing but still rebuilds. A rest next to a deleted window stays;
    // strippedSegments drops it on save if it ends up at either end.
    std::erase_if(items_, [id](const SegmentItem& i) { return i.id == id; });
    rebuild();
}

// Focus windows are replaced, not edited in place. A new FocusWindow is built from the old name,
// duration and mode, with the last two fields empty, then changed by `change` and wrapped again.
// rebuild then reuses the card by id.
template <class F>
void StreamBuilderScreen::replaceFocus(int id, F change) {
    for (SegmentItem& item : items_) {
        const FocusWindowRef* w = asFocusWindow(item.segment);
        if (item.id != id || !w) continue;
        FocusWindow next{(*w)->name, (*w)->duration, (*w)->mode, std::nullopt, std::nullopt};
        change(next);
        item.segment = makeFocusWindow(std::move(next));
    }
    rebuild();
}

void StreamBuilderScreen::renameFocus(int id, const std::string& name) {
    // The lambda captures by reference; replaceFocus calls it before returning.
    replaceFocus(id, [&](FocusWindow& w) { w.name = name; });
}

void StreamBuilderScreen::rescheduleFocus(int id, Duration duration) {
    replaceFocus(id, [&](FocusWindow& w) { w.duration = duration; });
}

void StreamBuilderScreen::remodeFocus(int id, FeedbackMode mode) {
    replaceFocus(id, [&](FocusWindow& w) { w.mode = mode; });
}

// Only a rest with this id is replaced; a focus window with the id is left as it is.
void StreamBuilderScreen::rescheduleRest(int id, Duration duration) {
    for (SegmentItem& item : items_) {
        if (item.id == id && !asFocusWindow(item.segment)) item.segment = makeRestInterval(duration);
    }
    rebuild();
}

std::vector<Segment> StreamBuilderScreen::strippedSegments() const {
    auto first =
        std::find_if(items_.begin(), items_.end(), [](const SegmentItem& i) { return asFocusWindow(i.segment); });
    auto last =
        std::find_if(items_.rbegin(), items_.rend(), [](const SegmentItem& i) { return asFocusWindow(i.segment); });
    std::vector<Segment> segments;
    // With no focus window at all the result is empty, which is what makes canSave false.
    if (first == items_.end()) return segments;
    // last.base() points just past the last focus window, so the copy runs from the first focus
    // window to the last one inclusive: rest, A, rest, B, rest gives A, rest, B.
    for (auto it = first; it != last.base(); ++it) segments.push_back(it->segment);
    return segments;
}

bool StreamBuilderScreen::canSave() const {
    return !strippedSegments().empty();
}

void StreamBuilderScreen::save() {
    std::vector<Segment> segments = strippedSegments();
    // The check repeats canSave because save is public; with nothing to save or no receiver it
    // does nothing.
    if (segments.empty() || !args_.onSave) return;
    QString name = nameEdit_->text().trimmed();
    // A blank name falls back to today's date, as for a new stream.
    if (name.isEmpty()) name = todayLabel();
    // The stream is handed over as a new shared const object; the screen's own entries stay as
    // they are.
    args_.onSave(std::make_shared<const SessionStream>(SessionStream{name.toStdString(), std::move(segments)}));
}

}  // namespace pestrel
