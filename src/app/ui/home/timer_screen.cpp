/*
 * Builds the home screen's widgets once and then keeps them matched to a SessionController. Each
 * control's press calls one controller operation. The controller's changed signal runs refresh,
 * which reads the controller's values and updates labels, icons, visibility and which buttons
 * carry a press action. Most refresh steps compare the shown value with the new one before
 * writing, because refresh runs on every change the controller signals. The window carousel is
 * rebuilt only when the controller's load count moves, and the destructor cuts the signal before
 * shutting the controller down. Two local widgets shape the layout: a scroll area that asks for
 * its content's full height, and a label that wraps only when it must.
 */
#include "ui/home/timer_screen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "audio/audio_service.h"
#include "desktop/autostart.h"
#include "monitor/monitor_service.h"
#include "toolkit/widgets/long_press.h"
#include "ui/home/countdown_view.h"
#include "ui/home/phrase_chips_editor.h"
#include "ui/home/ready_stream_row.h"
#include "ui/home/window_carousel.h"
#include "ui/style/adaptive_row.h"
#include "ui/style/controls.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

// The information column never hides a control below its fold: it asks for its content's full height, and the
// countdown gives way instead. It still scrolls when the window is made smaller than its minimum.
class InfoColumn final : public QScrollArea {
public:
    // The width stays the scroll area's own, and only the height is raised to the content. For
    // example, content whose minimum is 120 px but which wraps to 150 px at the current viewport
    // width makes the column ask for 150 px.
    QSize minimumSizeHint() const override {
        int content = 0;
        if (QWidget* w = widget()) {
            // Lines that wrap (a longer sentence, values one under the other) take their height at this width.
            content = w->minimumSizeHint().height();
            if (w->hasHeightForWidth()) content = std::max(content, w->heightForWidth(viewport()->width()));
        }
        return {QScrollArea::minimumSizeHint().width(), content};
    }

protected:
    // Only a width change can change the content's height for width, so only then is the layout
    // asked again; a change of height alone does not re-ask.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        if (event->size().width() != event->oldSize().width()) updateGeometry();
    }

    // A line of the column shown or hidden changes that height: the screen's layout asks again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event is still passed on to QScrollArea, so its own handling of the content widget
        // goes on unchanged.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// The state strip's sentence: one line while it fits, wrapped onto more when the window or a longer language asks.
// (A plain word-wrapping label wraps even a short sentence, to keep its shape.)
class StripLabel final : public QLabel {
public:
    // Plain text keeps a translated sentence from being read as markup. Word wrap is what lets
    // heightForWidth give more than one line.
    StripLabel() {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }
    QSize sizeHint() const override {
        // The whole sentence on one line, plus the margin on both sides and 2 px to spare. For
        // example, text 180 px wide with no margin asks for 182 px.
        const int width = fontMetrics().horizontalAdvance(text()) + 2 * margin() + 2;
        return {width, heightForWidth(width)};
    }
    // As tall as its lines at the width it has (one line before it has one), so that the column above asks for
    // what it shows.
    QSize minimumSizeHint() const override {
        // The label may shrink to the smaller of its one-line width and twelve average characters.
        // For example, with 7 px characters, a 182 px sentence can narrow to 84 px, while a 60 px
        // sentence stays at 60 px. Until the first resize, the height is that of one line.
        const int width = std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 12);
        return {width, heightForWidth(laidOut_ ? this->width() : sizeHint().width())};
    }

protected:
    // The first resize always marks the label laid out, so the minimum height switches to the real
    // width. After that, geometry is re-asked only when the line count changes: going from 300 px
    // to 250 px while still on one line asks nothing.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (!laidOut_ || heightForWidth(event->size().width()) != heightForWidth(event->oldSize().width())) {
            laidOut_ = true;
            updateGeometry();
        }
    }

private:
    bool laidOut_ = false;
};

// The accessible name doubles as the tooltip; a button that shows its name as text clears the
// tooltip afterwards. The buttons are flat with 22 px icons and can be reached with Tab.
QToolButton* makeToolButton(const QString& accessibleName, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAccessibleName(accessibleName);
    b->setToolTip(accessibleName);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Screen

TimerScreen::TimerScreen(SessionControllerArgs args, SessionControllerEnvironment environment, QWidget* parent)
    : QWidget(parent), controller_(std::make_unique<SessionController>(std::move(args), environment)) {
    setObjectName(QStringLiteral("timerScreen"));
    pageBackground(this);
    setTextColor(this, Theme::textPrimary);

    auto* root = new QVBoxLayout(this);
    // The side margins frame the whole screen; the top is kept smaller than the bottom.
    root->setContentsMargins(16, 10, 16, 12);
    // Tight enough that a language of longer words, whose controls take two lines, still fits the smallest window.
    root->setSpacing(6);
    root->addWidget(buildTopBar());

    // Said while a finished session is not in the history yet, and gone once a retry stores it.
    unsavedNotice_ = new NoticeBanner(IconKind::refresh, Theme::danger, unsavedSessionNotice(), this);
    unsavedNotice_->setObjectName(QStringLiteral("unsavedSessionNotice"));
    unsavedNotice_->hide();
    root->addWidget(unsavedNotice_);

    countdown_ = new CountdownView(this);
    // A tap goes through handleCountdownTap. A long press pauses or resumes only while the
    // controller reports a session active, and does nothing otherwise.
    auto* press = new PressGesture(countdown_);
    press->setOnTap([this] { handleCountdownTap(); });
    press->setOnLongPress([this] {
        if (controller_->isActive()) controller_->togglePause();
    });
    // A stretch of 9 against the information column's 1 gives the countdown nine shares of the
    // free height.
    root->addWidget(countdown_, 9);

    // Information column: as tall as its content, the rest of its share below it.
    auto* info = new QWidget;
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(6);
    readyRowSlot_ = new QVBoxLayout;
    // The ready row is built on the same controller, so it reads the same state the screen shows.
    readyRowSlot_->addWidget(new ReadyStreamRow(*controller_));
    infoLayout->addLayout(readyRowSlot_);
    infoLayout->addWidget(buildStateStrip());
    progressLabel_ = plainLabel();
    progressLabel_->setObjectName(QStringLiteral("progressLine"));
    progressLabel_->setAlignment(Qt::AlignCenter);
    progressLabel_->setFont(sizedFont(font(), 9.5, QFont::Normal));
    setTextColor(progressLabel_, Theme::textSecondary);
    infoLayout->addWidget(progressLabel_);
    soundButtonSlot_ = new QVBoxLayout;
    infoLayout->addLayout(soundButtonSlot_);
    // The icon is set by refresh from the master volume, not here.
    soundButton_ = makeToolButton(tr("Sound settings"), info);
    soundButton_->setObjectName(QStringLiteral("soundButton"));
    connect(soundButton_, &QToolButton::clicked, this, [this] { controller_->openSoundSettings(); });
    soundButtonSlot_->addWidget(soundButton_, 0, Qt::AlignHCenter);
    // The stretch keeps the lines at the top of the column, with the unused share below them.
    infoLayout->addStretch(1);
    auto* scroll = new InfoColumn;
    scroll->setObjectName(QStringLiteral("infoColumn"));
    scroll->setWidget(info);
    // A resizable widget with the horizontal bar off makes the content take the viewport's width,
    // so long lines wrap instead of scrolling sideways. This matches the height-for-width lookup
    // in InfoColumn.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both backgrounds are left unfilled so the page background shows through the column.
    scroll->viewport()->setAutoFillBackground(false);
    info->setAutoFillBackground(false);
    root->addWidget(scroll, 1);

    // Left empty here; refreshCarousel adds the carousel on the first refresh.
    carouselSlot_ = new QVBoxLayout;
    root->addLayout(carouselSlot_);
    root->addWidget(buildTitleRules());
    root->addWidget(buildControlsRow());

    testButton_ = makeToolButton(tr("1-min test"), this);
    testButton_->setObjectName(QStringLiteral("oneMinuteTestButton"));
    testButton_->setText(tr("1-min test"));
    // The text already says what the tooltip would, so the tooltip is cleared.
    testButton_->setToolTip(QString());
    testButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    testButton_->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 9pt; }").arg(Theme::textMuted.name()));
    connect(testButton_, &QToolButton::clicked, this, [this] { controller_->startOneMinuteTest(); });
    root->addWidget(testButton_, 0, Qt::AlignHCenter);

    // The order matters: the screen is attached and connected before activate, so a change
    // signalled during activation already reaches refresh. The direct refresh then fills every
    // control even if activation signalled nothing.
    controller_->attach(this);
    connect(controller_.get(), &SessionController::changed, this, &TimerScreen::refresh);
    controller_->activate();
    refresh();
}

TimerScreen::~TimerScreen() {
    // Stop the controller before the widgets it updates go away.
    disconnect(controller_.get(), nullptr, this, nullptr);
    controller_->shutDown();
}

QWidget* TimerScreen::buildTopBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    auto* name = new ElidedLabel;
    name->setObjectName(QStringLiteral("sessionName"));
    name->setCursor(Qt::PointingHandCursor);
    name->setFocusPolicy(Qt::StrongFocus);
    // An ignored horizontal policy keeps a long name from widening the bar. The label takes the
    // width the buttons leave (stretch 1) and elides the rest.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* namePress = new PressGesture(name);
    // The tap goes through handlePrimaryTap, which acts according to whether the controller is
    // ready.
    namePress->setOnTap([this] { handlePrimaryTap(); });
    nameLabel_ = name;
    row->addWidget(name, 1);

    // The saved-timer list, the history page, the stream builder (overflow menu) and the mode picker (badge);
    // every top-bar control works in every state.
    timersButton_ = makeToolButton(tr("Timers\u2026"), bar);
    timersButton_->setObjectName(QStringLiteral("timersButton"));
    timersButton_->setText(tr("Timers\u2026"));
    timersButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(timersButton_, &QToolButton::clicked, this, [this] { controller_->openTimers(); });
    row->addWidget(timersButton_);

    historyButton_ = makeToolButton(tr("History"), bar);
    historyButton_->setObjectName(QStringLiteral("historyButton"));
    historyButton_->setIcon(makeIcon(IconKind::history, Theme::textPrimary));
    connect(historyButton_, &QToolButton::clicked, this, [this] { controller_->openHistory(); });
    row->addWidget(historyButton_);

    overflowButton_ = makeToolButton(tr("More"), bar);
    overflowButton_->setObjectName(QStringLiteral("overflowButton"));
    overflowButton_->setIcon(makeIcon(IconKind::more, Theme::textPrimary));
    // Pressing the button opens the menu at once instead of needing the arrow.
    overflowButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(overflowButton_);
    QAction* build = menu->addAction(tr("Build stream"));
    build->setObjectName(QStringLiteral("buildStreamAction"));
    build->setData(QStringLiteral("stream"));
    connect(build, &QAction::triggered, this, [this] { controller_->openStreamBuilder(); });
    // The autostart entry is the setting: the check shows whether it is there each time the menu opens, so an
    // entry removed by hand or a write that failed shows as it is.
    QAction* atLogin = menu->addAction(tr("Start at log-in"));
    atLogin->setObjectName(QStringLiteral("startAtLoginAction"));
    atLogin->setCheckable(true);
    // Both connections use the action as their context, so they end when the menu and its actions
    // go away.
    connect(menu, &QMenu::aboutToShow, atLogin, [atLogin] { atLogin->setChecked(autostartEnabled()); });
    connect(atLogin, &QAction::triggered, atLogin, [atLogin](bool on) {
        setAutostart(on, QCoreApplication::applicationFilePath());
        // The check comes from a fresh read after the write, not from `on`.
        atLogin->setChecked(autostartEnabled());
    });
    overflowButton_->setMenu(menu);
    row->addWidget(overflowButton_);

    // The badge starts at taunt; the first refresh replaces that with the controller's display
    // mode.
    modeBadge_ = new ModeBadge(
        FeedbackMode::taunt, [this] { controller_->pickMode(); }, bar);
    modeBadge_->setObjectName(QStringLiteral("modeBadge"));
    row->addWidget(modeBadge_);
    return bar;
}

QWidget* TimerScreen::buildStateStrip() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("stateStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    // Stretches on both sides centre the icon and sentence as a pair.
    row->addStretch(1);
    stateIcon_ = plainLabel();
    stateIcon_->setObjectName(QStringLiteral("stateIcon"));
    // Fixed at the 20 px size refreshStateStrip draws its pixmap at, so the strip does not shift
    // when the icon changes.
    stateIcon_->setFixedSize(20, 20);
    row->addWidget(stateIcon_);
    stateLabel_ = new StripLabel;
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));
    stateLabel_->setFont(sizedFont(font(), 10.5, QFont::DemiBold));
    row->addWidget(stateLabel_, 0);
    row->addStretch(1);
    return strip;
}

QWidget* TimerScreen::buildControlsRow() {
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controlsRow"));
    auto* stack = new QVBoxLayout(controls);
    stack->setContentsMargins(0, 0, 0, 0);

    // Three groups are stacked in one column; refreshControls shows the ready, active or finished
    // group according to the engine state.
    readyControls_ = new QWidget;
    auto* ready = new QVBoxLayout(readyControls_);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(4);
    // Each button's press action is given and taken away only by enableIf in refreshControls.
    startButton_ = new PrimaryButton(tr("Start focus"), {}, readyControls_);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setIcon(makeIcon(IconKind::play, Theme::onAccent, Theme::onAccent));
    startButton_->setExpand(true);
    ready->addWidget(startButton_);
    startHint_ = plainLabel(tr("Select at least one focus window"));
    startHint_->setObjectName(QStringLiteral("startHint"));
    startHint_->setAlignment(Qt::AlignCenter);
    startHint_->setFont(sizedFont(font(), 9, QFont::Normal));
    setTextColor(startHint_, Theme::textMuted);
    ready->addWidget(startHint_);
    stack->addWidget(readyControls_);

    // Four side by side while they fit, two by two in a narrow window or a language of longer words.
    auto* row = new AdaptiveRow(2, true, 8);
    activeControls_ = row;
    pauseButton_ = new SecondaryButton(tr("Pause"), {}, activeControls_);
    pauseButton_->setObjectName(QStringLiteral("pauseButton"));
    pauseButton_->setExpand(true);
    skipButton_ = new SecondaryButton(tr("Skip"), {}, activeControls_);
    skipButton_->setObjectName(QStringLiteral("skipButton"));
    skipButton_->setExpand(true);
    extendButton_ = new SecondaryButton(tr("+5 min"), {}, activeControls_);
    extendButton_->setObjectName(QStringLiteral("extendButton"));
    extendButton_->setAccessibleName(tr("Add five minutes of focus"));
    extendButton_->setExpand(true);
    abortButton_ = new DestructiveButton(tr("Abort"), {}, activeControls_);
    abortButton_->setObjectName(QStringLiteral("abortButton"));
    row->addControl(pauseButton_);
    row->addControl(skipButton_);
    row->addControl(extendButton_);
    row->addControl(abortButton_);
    stack->addWidget(activeControls_);

    // After a session ended (completed or aborted) the way on is to load it again, as a pick from the timers
    // sheet would, rather than a row of disabled controls.
    finishedControls_ = new QWidget;
    auto* finished = new QVBoxLayout(finishedControls_);
    finished->setContentsMargins(0, 0, 0, 0);
    startOverButton_ = new PrimaryButton(tr("Start over"), {}, finishedControls_);
    startOverButton_->setObjectName(QStringLiteral("startOverButton"));
    startOverButton_->setIcon(makeIcon(IconKind::play, Theme::onAccent, Theme::onAccent));
    startOverButton_->setExpand(true);
    finished->addWidget(startOverButton_);
    stack->addWidget(finishedControls_);
    return controls;
}

QWidget* TimerScreen::buildTitleRules() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("titleRules"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    distractionsEditor_ = new PhraseChipsEditor(tr("Distractions"), box);
    distractionsEditor_->setObjectName(QStringLiteral("distractionsEditor"));
    distractionsEditor_->setDescription(
        tr("A window whose title holds one of these counts as off task, even a picked one"));
    // Offered, never chosen for the user; a short list keeps the strip to one line.
    distractionsEditor_->setSuggestions({"YouTube", "Reddit", "Netflix", "Twitch"});
    connect(distractionsEditor_, &PhraseChipsEditor::phrasesChanged, this,
            [this](const std::vector<std::string>& phrases) { controller_->setDistractions(phrases); });
    layout->addWidget(distractionsEditor_);
    taskWordsEditor_ = new PhraseChipsEditor(tr("Task words"), box);
    taskWordsEditor_->setObjectName(QStringLiteral("taskWordsEditor"));
    taskWordsEditor_->setDescription(
        tr("A window whose title holds one of these counts as on task for this timer, picked or not"));
    connect(taskWordsEditor_, &PhraseChipsEditor::phrasesChanged, this,
            [this](const std::vector<std::string>& words) { controller_->setTaskWords(words); });
    layout->addWidget(taskWordsEditor_);
    // Both editors take the wider heading, so their chip areas line up. For example, headings of
    // 80 px and 95 px both become 95 px.
    const int headings = std::max(distractionsEditor_->headingWidth(), taskWordsEditor_->headingWidth());
    distractionsEditor_->setHeadingWidth(headings);
    taskWordsEditor_->setHeadingWidth(headings);
    return box;
}

void TimerScreen::refreshTitleRules() {
    const SessionController& s = *controller_;
    // The phrases are written only when they differ, so a refresh does not reset an editor that
    // already shows the controller's list.
    if (distractionsEditor_->phrases() != s.distractions()) distractionsEditor_->setPhrases(s.distractions());
    if (taskWordsEditor_->phrases() != s.taskWords()) taskWordsEditor_->setPhrases(s.taskWords());
}

void TimerScreen::refresh() {
    const SessionController& s = *controller_;
    const FeedbackMode mode = s.displayMode();
    const bool ready = s.isReady();

    // nameLabel_ is only ever set to the ElidedLabel made in buildTopBar, which makes the cast
    // hold.
    auto* name = static_cast<ElidedLabel*>(nameLabel_);
    name->setFullText(QString::fromStdString(s.sessionName()));
    // The font is rebuilt only when the mode's font family changes, not on every tick.
    if (name->font().family() != Theme::modeFamily(mode)) {
        name->setFont(sizedFont(QFont(Theme::modeFamily(mode)), 13.5, QFont::DemiBold));
    }
    if (modeBadge_->mode() != mode) modeBadge_->setMode(mode);
    // A master level that is not a number counts as audible.
    const bool muted = s.audio().masterVolume() <= 0;
    // On the first refresh the property is unset, so it never equals a bool and the icon is always
    // drawn once.
    if (soundButton_->property("muted") != QVariant(muted)) {
        soundButton_->setProperty("muted", muted);
        soundButton_->setIcon(makeIcon(muted ? IconKind::volumeOff : IconKind::volumeOn, Theme::textPrimary));
    }

    const Duration total = s.segmentTotal();
    // The share of the segment that has passed. For example, 10 minutes left of 25 gives 1 - 0.4 =
    // 0.6. More time left than the total clamps to 0, and a zero total gives 0 instead of dividing
    // by zero.
    const double progress = total.count() > 0
                                ? std::clamp(1.0 - static_cast<double>(s.remaining().count()) / total.count(), 0.0, 1.0)
                                : 0.0;
    // The last argument is true whenever the controller is past ready.
    countdown_->setValues(formatDuration(s.remaining()), mode, progress, !ready);

    // The banner is toggled only when its hidden state disagrees with the controller's unsaved
    // flag.
    if (unsavedNotice_->isHidden() == s.sessionUnsaved()) unsavedNotice_->setVisible(s.sessionUnsaved());
    refreshCarousel();
    refreshTitleRules();
    refreshStateStrip();
    const EngineProgress p = s.progress();
    // The line shows only for more than one window. %n picks the plural from the total, and %1 is
    // the count completed, for example "2 of 3 focus windows complete".
    progressLabel_->setVisible(p.total > 1);
    progressLabel_->setText(tr("%1 of %n focus windows complete", nullptr, p.total).arg(p.completed));
    refreshControls();
}

// ---------------------------------------------------------------------------------------------------------------
// Window carousel

void TimerScreen::refreshCarousel() {
    SessionController& s = *controller_;
    // The carousel is kept while no new session was loaded. On the first call carousel_ is null,
    // so a carousel is always built then.
    if (carousel_ && carouselLoadCount_ == s.loadCount()) return;
    // Deleting the old carousel also takes it out of carouselSlot_ before the new one is added.
    // Deleting null on the first call does nothing.
    delete carousel_;
    carouselLoadCount_ = s.loadCount();
    WindowCarousel::Config config;
    config.monitor = &s.monitor();
    config.onSelectionChanged = [this](const WindowSelection&) { controller_->onSelectionChanged(); };
    config.thumbnailAccessRequested = s.thumbnailAccessRequested();
    config.onThumbnailAccessRequested = [this] { controller_->onThumbnailAccessRequested(); };
    config.clock = &s.clock();
    carousel_ = new WindowCarousel(std::move(config));
    // The layout gives the parentless carousel the screen as its parent.
    carouselSlot_->addWidget(carousel_);
}

void TimerScreen::refreshStateStrip() {
    const SessionController& s = *controller_;
    IconKind icon;
    QString label;
    QColor color = Theme::textSecondary;
    // The order of checks decides which state wins. A pause for being away comes before REST, so a
    // session paused during rest shows the away notice. ON TASK and OFF TASK are reached only
    // while windows can be watched.
    if (s.isReady()) {
        if (s.canStart()) {
            icon = IconKind::playCircle;
            label = tr("Ready \u2014 press Start");
        } else {
            icon = IconKind::pointingHand;
            label = tr("Pick your focus windows below");
        }
    } else if (s.session().pausedForAway()) {
        icon = IconKind::pause;
        label = formatAwayNotice(s.session().awayDuration());
        color = Theme::accent;
    } else if (s.session().pausedForSleep()) {
        icon = IconKind::pause;
        label = sleepPauseNotice();
        color = Theme::accent;
    } else if (s.segmentKind() == SegmentKind::rest) {
        icon = IconKind::meditation;
        label = tr("REST");
    } else if (!s.watchingAvailable()) {
        // A plain timer: nothing is watched, so nothing is claimed.
        icon = IconKind::shield;
        label = tr("FOCUS");
    } else if (s.showsOnTask()) {
        icon = IconKind::shield;
        label = tr("ON TASK");
        color = Theme::positive;
    } else {
        icon = IconKind::megaphone;
        label = tr("OFF TASK");
        color = Theme::negative;
    }
    // Runs on every ticker step: only a new label is drawn and announced.
    if (stateLabel_->text() != label) {
        stateIcon_->setPixmap(makeIcon(icon, color).pixmap(QSize(20, 20), devicePixelRatioF()));
        stateLabel_->setText(label);
        stateLabel_->setAccessibleName(label);
    }
    // What decided on task or off task, for assistive technology (empty while nothing is watched).
    const QString why = s.isActive() && s.segmentKind() == SegmentKind::focus ? s.onTaskExplanation() : QString();
    if (stateLabel_->accessibleDescription() != why) stateLabel_->setAccessibleDescription(why);
    // The colour is set on every call, even when the label is unchanged.
    setTextColor(stateLabel_, color);
}

void TimerScreen::refreshControls() {
    SessionController& s = *controller_;
    const bool ready = s.isReady();
    // Both a completed and an aborted session count as ended.
    const bool ended = s.engineState() == EngineState::completed || s.engineState() == EngineState::aborted;
    readyControls_->setVisible(ready);
    activeControls_->setVisible(!ready && !ended);
    finishedControls_->setVisible(ended);
    // Runs on every tick: a control gets its action (or loses it) only when its enabled state changes.
    const auto enableIf = [](Control* control, bool enabled, std::function<void()> action) {
        // A control with an action counts as enabled. For example, a start button that has an
        // action while canStart turns false loses it. One that should stay enabled keeps its
        // current action, and the new lambda is dropped.
        if (static_cast<bool>(control->onPressed()) != enabled)
            control->setOnPressed(enabled ? std::move(action) : std::function<void()>());
    };
    if (ready) {
        const bool canStart = s.canStart();
        enableIf(startButton_, canStart, [this] { controller_->startSession(); });
        // Without watching, the hint explains that the session will run as a plain timer. Either
        // hint shows only while no window is selected.
        const QString hint = s.watchingAvailable() ? tr("Select at least one focus window")
                                                   : tr("Runs as a plain timer \u2014 no window is watched");
        if (startHint_->text() != hint) startHint_->setText(hint);
        startHint_->setVisible(!s.hasSelectedWindows());
        return;
    }
    if (ended) {
        enableIf(startOverButton_, true, [this] {
            // The alarm is stopped before the saved selection is loaded again.
            controller_->audio().stopAlarm();
            controller_->loadSession(controller_->currentSavedSelection());
        });
        return;
    }
    const bool active = s.isActive();
    const bool paused = s.engineState() == EngineState::paused;
    const QString pauseLabel = paused ? tr("Resume") : tr("Pause");
    // The empty-icon check lets the first pass set the icon even though the button was created
    // already labelled "Pause".
    if (pauseButton_->text() != pauseLabel || pauseButton_->icon().isNull()) {
        pauseButton_->setText(pauseLabel);
        pauseButton_->setAccessibleName(pauseLabel);
        pauseButton_->setIcon(makeIcon(paused ? IconKind::play : IconKind::pause, Theme::textPrimary));
    }
    enableIf(pauseButton_, active, [this] { controller_->togglePause(); });
    enableIf(skipButton_, active, [this] { controller_->skip(); });
    const bool offerExtend = s.offerExtend() && s.canExtend();
    // isVisibleTo reads the button's own flag relative to the row, so it stays right while the row
    // itself is hidden.
    if (extendButton_->isVisibleTo(activeControls_) != offerExtend) extendButton_->setVisible(offerExtend);
    enableIf(extendButton_, offerExtend, [this] { controller_->extendFocus(SessionController::kExtendStep); });
    enableIf(abortButton_, active, [this] { controller_->confirmAbort(); });
}

void TimerScreen::handlePrimaryTap() {
    // When the controller is ready, a tap opens the active timer or stream; past ready, it opens
    // the quick edit.
    if (controller_->isReady()) {
        controller_->openActiveTimerOrStream();
    } else {
        controller_->showQuickEdit();
    }
}

void TimerScreen::handleCountdownTap() {
    // When the controller is ready, a tap edits the focus duration; past ready, it opens the same
    // quick edit as the name.
    if (controller_->isReady()) {
        controller_->editFocusDuration();
    } else {
        controller_->showQuickEdit();
    }
}

}  // namespace pestrel
