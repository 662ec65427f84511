#include "ui/home/timer_screen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "audio/audio_service.h"
#include "desktop/autostart.h"
#include "monitor/monitor_service.h"
#include "toolkit/widgets/long_press.h"
#include "ui/home/ready_stream_row.h"
#include "ui/home/window_carousel.h"
#include "ui/style/controls.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

constexpr int kHairlineGap = 12;

// The information column never hides a control below its fold: it asks for its content's full height, and the
// countdown gives way instead. It still scrolls when the window is made smaller than its minimum.
class InfoColumn final : public QScrollArea {
public:
    QSize minimumSizeHint() const override {
        const int content = widget() ? widget()->minimumSizeHint().height() : 0;
        return {QScrollArea::minimumSizeHint().width(), content};
    }
};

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
// Countdown

CountdownView::CountdownView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("countdown"));
    // Opaque: a new second repaints this view alone, not the page beneath it as well.
    pageBackground(this);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CountdownView::setValues(const QString& text, FeedbackMode mode, double progress, bool showHairline) {
    // The session wakes about once a second, and not every wake-up changes the text; the hairline moves by less
    // than a device pixel on most of them. Repaint only what is drawn differently, and tell assistive technology
    // only about a new text.
    const bool sameLook = mode == mode_ && showHairline == hairline_;
    const bool sameHairline = !showHairline || fillPixels(progress) == fillPixels(progress_);
    progress_ = progress;
    QRegion dirty;
    if (!sameHairline) {
        const QRectF area = box();
        dirty += QRectF(area.left(), area.bottom() + kHairlineGap, area.width(), 2).toAlignedRect();
    }
    if (text != text_ && sameLook) {
        // A new second changes a digit or two: their cells alone, where the rest of the text stays in place.
        if (const auto cells = changedCells(text_, text)) {
            dirty += *cells;
        } else {
            dirty = rect();
        }
    } else if (!sameLook) {
        dirty = rect();
    }
    if (text != text_) setAccessibleName(text);
    text_ = text;
    mode_ = mode;
    hairline_ = showHairline;
    // As one rectangle: a region of several (digits and hairline) made every such repaint here wake Qt's thread
    // pool, which cost more than the few extra pixels.
    if (!dirty.isEmpty()) update(dirty.boundingRect());
}

long CountdownView::fillPixels(double progress) const {
    return std::lround(box().width() * devicePixelRatioF() * std::clamp(progress, 0.0, 1.0));
}

CountdownView::TextPlacement CountdownView::placement(const QString& text) const {
    // Scale the text to fit the box: measure at a reference size, then scale the font to the box.
    TextPlacement placed{countdownFigures(mode_), {}, 0};
    const QRectF area = box();
    placed.figures.font.setPixelSize(100);
    const QFontMetricsF reference(placed.figures.font);
    const qreal textWidth = std::max<qreal>(1, placed.figures.advance(text));
    const qreal textHeight = std::max<qreal>(1, reference.ascent() + reference.descent());
    const qreal scale = std::min(area.width() / textWidth, area.height() / textHeight);
    placed.figures.font.setPixelSize(std::max(1, static_cast<int>(100 * scale)));
    const QFontMetricsF metrics(placed.figures.font);
    const qreal width = placed.figures.advance(text);
    const qreal baseline = area.top() + (area.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    placed.origin = QPointF(area.center().x() - width / 2, baseline);
    // Room around the advance for strokes that reach past it.
    placed.pad = std::ceil(metrics.height() / 8);
    return placed;
}

std::optional<QRegion> CountdownView::changedCells(const QString& before, const QString& after) const {
    if (before.size() != after.size() || box().height() <= 0) return std::nullopt;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Digits sit in cells of one width; any other character must stay as it is for the text to keep its place.
        if (before[i].isDigit() != after[i].isDigit() || (!before[i].isDigit() && before[i] != after[i])) {
            return std::nullopt;
        }
    }
    const TextPlacement placed = placement(after);
    const QFontMetricsF metrics(placed.figures.font);
    const qreal cell = placed.figures.digitCellWidth();
    const qreal top = placed.origin.y() - metrics.ascent() - placed.pad - 1;
    const qreal height = metrics.ascent() + metrics.descent() + 2 * placed.pad + 2;
    QRegion cells;
    qreal x = placed.origin.x();
    for (qsizetype i = 0; i < after.size(); ++i) {
        const qreal width = after[i].isDigit() ? cell : metrics.horizontalAdvance(after[i]);
        if (before[i] != after[i])
            cells += QRectF(x - placed.pad - 1, top, width + 2 * placed.pad + 2, height).toAlignedRect();
        x += width;
    }
    return cells;
}

QRectF CountdownView::boxFor(QSizeF size, bool showHairline) {
    const qreal reserved = showHairline ? kHairlineGap + 2 : kHairlineGap;
    qreal h = std::max<qreal>(0, size.height() - reserved);
    h = std::min(h, size.width() * 0.66 / 2.3);
    const qreal w = h * 2.3;
    // The box with its gap and hairline sits in the middle of the area.
    return {(size.width() - w) / 2, std::max<qreal>(0, (size.height() - h - reserved) / 2), w, h};
}

QRectF CountdownView::box() const {
    return boxFor(size(), hairline_);
}

void CountdownView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = box();
    if (area.height() <= 0) return;

    const TextPlacement placed = placement(text_);
    drawText(p, placed);

    if (hairline_) {
        const QRectF track(area.left(), area.bottom() + kHairlineGap, area.width(), 2);
        p.fillRect(track, Theme::outline);
        // Whole device pixels, so that the fill looks the same however many seconds were skipped between paints.
        p.fillRect(QRectF(track.left(), track.top(), fillPixels(progress_) / devicePixelRatioF(), 2), Theme::accent);
    }
    if (hasFocus()) {
        p.setPen(QPen(Theme::accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void CountdownView::drawText(QPainter& painter, const TextPlacement& placed) {
    const TabularFigures& figures = placed.figures;
    const qreal dpr = devicePixelRatioF();
    if (glyphs_.font != figures.font || glyphs_.color != figures.color || glyphs_.dpr != dpr) {
        glyphs_ = GlyphImages{figures.font, figures.color, dpr, {}};
    }
    const QFontMetricsF metrics(figures.font);
    const qreal pad = placed.pad;
    for (const auto& [c, at] : figures.layout(placed.origin, text_)) {
        auto found = glyphs_.images.find(c.unicode());
        if (found == glyphs_.images.end()) {
            const QSizeF size(metrics.horizontalAdvance(c) + 2 * pad, metrics.ascent() + metrics.descent() + 2 * pad);
            QImage image((size * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter glyph(&image);
            glyph.setRenderHint(QPainter::Antialiasing);
            glyph.setRenderHint(QPainter::TextAntialiasing);
            glyph.setFont(figures.font);
            glyph.setPen(figures.color);
            glyph.drawText(QPointF(pad, pad + metrics.ascent()), QString(c));
            glyph.end();
            found = glyphs_.images.insert(c.unicode(), {std::move(image), QPointF(-pad, -pad - metrics.ascent())});
        }
        // On whole device pixels, so the copy is not resampled.
        const QPointF topLeft = at + found->second;
        painter.drawImage(QPointF(std::round(topLeft.x() * dpr) / dpr, std::round(topLeft.y() * dpr) / dpr),
                          found->first);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Screen

TimerScreen::TimerScreen(SessionControllerArgs args, SessionControllerEnvironment environment, QWidget* parent)
    : QWidget(parent), controller_(std::make_unique<SessionController>(std::move(args), environment)) {
    setObjectName(QStringLiteral("timerScreen"));
    pageBackground(this);
    setTextColor(this, Theme::textPrimary);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 10, 16, 12);
    root->setSpacing(8);
    root->addWidget(buildTopBar());

    countdown_ = new CountdownView(this);
    auto* press = new PressGesture(countdown_);
    press->setOnTap([this] { handleCountdownTap(); });
    press->setOnLongPress([this] {
        if (controller_->isActive()) controller_->togglePause();
    });
    root->addWidget(countdown_, 9);

    // Information column: as tall as its content, the rest of its share below it.
    auto* info = new QWidget;
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(6);
    readyRowSlot_ = new QVBoxLayout;
    readyRowSlot_->addWidget(new ReadyStreamRow(*controller_));
    infoLayout->addLayout(readyRowSlot_);
    infoLayout->addWidget(buildStateStrip());
    progressLabel_ = new QLabel;
    progressLabel_->setObjectName(QStringLiteral("progressLine"));
    progressLabel_->setAlignment(Qt::AlignCenter);
    progressLabel_->setFont(sizedFont(font(), 9.5, QFont::Normal));
    setTextColor(progressLabel_, Theme::textSecondary);
    infoLayout->addWidget(progressLabel_);
    soundButtonSlot_ = new QVBoxLayout;
    infoLayout->addLayout(soundButtonSlot_);
    soundButton_ = makeToolButton(QStringLiteral("Sound settings"), info);
    soundButton_->setObjectName(QStringLiteral("soundButton"));
    connect(soundButton_, &QToolButton::clicked, this, [this] { controller_->openSoundSettings(); });
    soundButtonSlot_->addWidget(soundButton_, 0, Qt::AlignHCenter);
    infoLayout->addStretch(1);
    auto* scroll = new InfoColumn;
    scroll->setObjectName(QStringLiteral("infoColumn"));
    scroll->setWidget(info);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    info->setAutoFillBackground(false);
    root->addWidget(scroll, 1);

    carouselSlot_ = new QVBoxLayout;
    root->addLayout(carouselSlot_);
    root->addWidget(buildControlsRow());

    testButton_ = makeToolButton(QStringLiteral("1-min test"), this);
    testButton_->setObjectName(QStringLiteral("oneMinuteTestButton"));
    testButton_->setText(QStringLiteral("1-min test"));
    testButton_->setToolTip(QString());
    testButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    testButton_->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 9pt; }").arg(Theme::textMuted.name()));
    connect(testButton_, &QToolButton::clicked, this, [this] { controller_->startOneMinuteTest(); });
    root->addWidget(testButton_, 0, Qt::AlignHCenter);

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
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* namePress = new PressGesture(name);
    namePress->setOnTap([this] { handlePrimaryTap(); });
    nameLabel_ = name;
    row->addWidget(name, 1);

    // The saved-timer list, the history page, the stream builder (overflow menu) and the mode picker (badge);
    // every top-bar control works in every state.
    timersButton_ = makeToolButton(QStringLiteral("Timers\u2026"), bar);
    timersButton_->setObjectName(QStringLiteral("timersButton"));
    timersButton_->setText(QStringLiteral("Timers\u2026"));
    timersButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(timersButton_, &QToolButton::clicked, this, [this] { controller_->openTimers(); });
    row->addWidget(timersButton_);

    historyButton_ = makeToolButton(QStringLiteral("History"), bar);
    historyButton_->setObjectName(QStringLiteral("historyButton"));
    historyButton_->setIcon(makeIcon(IconKind::history, Theme::textPrimary));
    connect(historyButton_, &QToolButton::clicked, this, [this] { controller_->openHistory(); });
    row->addWidget(historyButton_);

    overflowButton_ = makeToolButton(QStringLiteral("More"), bar);
    overflowButton_->setObjectName(QStringLiteral("overflowButton"));
    overflowButton_->setIcon(makeIcon(IconKind::more, Theme::textPrimary));
    overflowButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(overflowButton_);
    QAction* build = menu->addAction(QStringLiteral("Build stream"));
    build->setObjectName(QStringLiteral("buildStreamAction"));
    build->setData(QStringLiteral("stream"));
    connect(build, &QAction::triggered, this, [this] { controller_->openStreamBuilder(); });
    // The autostart entry is the setting: the check shows whether it is there each time the menu opens, so an
    // entry removed by hand or a write that failed shows as it is.
    QAction* atLogin = menu->addAction(QStringLiteral("Start at log-in"));
    atLogin->setObjectName(QStringLiteral("startAtLoginAction"));
    atLogin->setCheckable(true);
    connect(menu, &QMenu::aboutToShow, atLogin, [atLogin] { atLogin->setChecked(autostartEnabled()); });
    connect(atLogin, &QAction::triggered, atLogin, [atLogin](bool on) {
        setAutostart(on, QCoreApplication::applicationFilePath());
        atLogin->setChecked(autostartEnabled());
    });
    overflowButton_->setMenu(menu);
    row->addWidget(overflowButton_);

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
    row->addStretch(1);
    stateIcon_ = new QLabel;
    stateIcon_->setObjectName(QStringLiteral("stateIcon"));
    stateIcon_->setFixedSize(20, 20);
    row->addWidget(stateIcon_);
    stateLabel_ = new QLabel;
    stateLabel_->setObjectName(QStringLiteral("stateLabel"));
    stateLabel_->setFont(sizedFont(font(), 10.5, QFont::DemiBold));
    row->addWidget(stateLabel_);
    row->addStretch(1);
    return strip;
}

QWidget* TimerScreen::buildControlsRow() {
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controlsRow"));
    auto* stack = new QVBoxLayout(controls);
    stack->setContentsMargins(0, 0, 0, 0);

    readyControls_ = new QWidget;
    auto* ready = new QVBoxLayout(readyControls_);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(4);
    startButton_ = new PrimaryButton(QStringLiteral("Start focus"), {}, readyControls_);
    startButton_->setObjectName(QStringLiteral("startButton"));
    startButton_->setIcon(makeIcon(IconKind::play, Theme::onAccent, Theme::onAccent));
    startButton_->setExpand(true);
    ready->addWidget(startButton_);
    startHint_ = new QLabel(QStringLiteral("Select at least one focus window"));
    startHint_->setObjectName(QStringLiteral("startHint"));
    startHint_->setAlignment(Qt::AlignCenter);
    startHint_->setFont(sizedFont(font(), 9, QFont::Normal));
    setTextColor(startHint_, Theme::textMuted);
    ready->addWidget(startHint_);
    stack->addWidget(readyControls_);

    activeControls_ = new QWidget;
    auto* row = new QHBoxLayout(activeControls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    pauseButton_ = new SecondaryButton(QStringLiteral("Pause"), {}, activeControls_);
    pauseButton_->setObjectName(QStringLiteral("pauseButton"));
    pauseButton_->setExpand(true);
    skipButton_ = new SecondaryButton(QStringLiteral("Skip"), {}, activeControls_);
    skipButton_->setObjectName(QStringLiteral("skipButton"));
    skipButton_->setExpand(true);
    abortButton_ = new DestructiveButton(QStringLiteral("Abort"), {}, activeControls_);
    abortButton_->setObjectName(QStringLiteral("abortButton"));
    row->addWidget(pauseButton_, 1);
    row->addWidget(skipButton_, 1);
    row->addWidget(abortButton_, 1);
    stack->addWidget(activeControls_);

    // After a session ended (completed or aborted) the way on is to load it again, as a pick from the timers
    // sheet would, rather than a row of disabled controls.
    finishedControls_ = new QWidget;
    auto* finished = new QVBoxLayout(finishedControls_);
    finished->setContentsMargins(0, 0, 0, 0);
    startOverButton_ = new PrimaryButton(QStringLiteral("Start over"), {}, finishedControls_);
    startOverButton_->setObjectName(QStringLiteral("startOverButton"));
    startOverButton_->setIcon(makeIcon(IconKind::play, Theme::onAccent, Theme::onAccent));
    startOverButton_->setExpand(true);
    finished->addWidget(startOverButton_);
    stack->addWidget(finishedControls_);
    return controls;
}

void TimerScreen::refresh() {
    const SessionController& s = *controller_;
    const FeedbackMode mode = s.displayMode();
    const bool ready = s.isReady();

    auto* name = static_cast<ElidedLabel*>(nameLabel_);
    name->setFullText(QString::fromStdString(s.sessionName()));
    if (name->font().family() != Theme::modeFamily(mode)) {
        name->setFont(sizedFont(QFont(Theme::modeFamily(mode)), 13.5, QFont::DemiBold));
    }
    if (modeBadge_->mode() != mode) modeBadge_->setMode(mode);
    // A master level that is not a number counts as audible.
    const bool muted = s.audio().masterVolume() <= 0;
    if (soundButton_->property("muted") != QVariant(muted)) {
        soundButton_->setProperty("muted", muted);
        soundButton_->setIcon(makeIcon(muted ? IconKind::volumeOff : IconKind::volumeOn, Theme::textPrimary));
    }

    const Duration total = s.segmentTotal();
    const double progress = total.count() > 0
                                ? std::clamp(1.0 - static_cast<double>(s.remaining().count()) / total.count(), 0.0, 1.0)
                                : 0.0;
    countdown_->setValues(formatDuration(s.remaining()), mode, progress, !ready);

    refreshCarousel();
    refreshStateStrip();
    const EngineProgress p = s.progress();
    progressLabel_->setVisible(p.total > 1);
    progressLabel_->setText(QStringLiteral("%1 of %2 focus windows complete").arg(p.completed).arg(p.total));
    refreshControls();
}

// ---------------------------------------------------------------------------------------------------------------
// Window carousel

void TimerScreen::refreshCarousel() {
    SessionController& s = *controller_;
    if (carousel_ && carouselLoadCount_ == s.loadCount()) return;
    delete carousel_;
    carouselLoadCount_ = s.loadCount();
    WindowCarousel::Config config;
    config.monitor = &s.monitor();
    config.onSelectionChanged = [this](const WindowSelection&) { controller_->onSelectionChanged(); };
    config.thumbnailAccessRequested = s.thumbnailAccessRequested();
    config.onThumbnailAccessRequested = [this] { controller_->onThumbnailAccessRequested(); };
    config.clock = &s.clock();
    carousel_ = new WindowCarousel(std::move(config));
    carouselSlot_->addWidget(carousel_);
}

void TimerScreen::refreshStateStrip() {
    const SessionController& s = *controller_;
    IconKind icon;
    QString label;
    QColor color = Theme::textSecondary;
    if (s.isReady()) {
        if (s.canStart()) {
            icon = IconKind::playCircle;
            label = QStringLiteral("Ready \u2014 press Start");
        } else {
            icon = IconKind::pointingHand;
            label = QStringLiteral("Pick your focus windows below");
        }
    } else if (s.session().pausedForAway()) {
        icon = IconKind::pause;
        label = formatAwayNotice(s.session().awayDuration());
        color = Theme::accent;
    } else if (s.segmentKind() == SegmentKind::rest) {
        icon = IconKind::meditation;
        label = QStringLiteral("REST");
    } else if (!s.watchingAvailable()) {
        // A plain timer: nothing is watched, so nothing is claimed.
        icon = IconKind::shield;
        label = QStringLiteral("FOCUS");
    } else if (s.showsOnTask()) {
        icon = IconKind::shield;
        label = QStringLiteral("ON TASK");
        color = Theme::positive;
    } else {
        icon = IconKind::megaphone;
        label = QStringLiteral("OFF TASK");
        color = Theme::negative;
    }
    // Runs on every ticker step: only a new label is drawn and announced.
    if (stateLabel_->text() != label) {
        stateIcon_->setPixmap(makeIcon(icon, color).pixmap(QSize(20, 20), devicePixelRatioF()));
        stateLabel_->setText(label);
        stateLabel_->setAccessibleName(label);
    }
    setTextColor(stateLabel_, color);
}

void TimerScreen::refreshControls() {
    SessionController& s = *controller_;
    const bool ready = s.isReady();
    const bool ended = s.engineState() == EngineState::completed || s.engineState() == EngineState::aborted;
    readyControls_->setVisible(ready);
    activeControls_->setVisible(!ready && !ended);
    finishedControls_->setVisible(ended);
    // Runs on every tick: a control gets its action (or loses it) only when its enabled state changes.
    const auto enableIf = [](Control* control, bool enabled, std::function<void()> action) {
        if (static_cast<bool>(control->onPressed()) != enabled)
            control->setOnPressed(enabled ? std::move(action) : std::function<void()>());
    };
    if (ready) {
        const bool canStart = s.canStart();
        enableIf(startButton_, canStart, [this] { controller_->startSession(); });
        const QString hint = s.watchingAvailable()
                                 ? QStringLiteral("Select at least one focus window")
                                 : QStringLiteral("Runs as a plain timer \u2014 no window is watched");
        if (startHint_->text() != hint) startHint_->setText(hint);
        startHint_->setVisible(!s.hasSelectedWindows());
        return;
    }
    if (ended) {
        enableIf(startOverButton_, true, [this] {
            controller_->audio().stopAlarm();
            controller_->loadSession(controller_->currentSavedSelection());
        });
        return;
    }
    const bool active = s.isActive();
    const bool paused = s.engineState() == EngineState::paused;
    const QString pauseLabel = paused ? QStringLiteral("Resume") : QStringLiteral("Pause");
    if (pauseButton_->text() != pauseLabel || pauseButton_->icon().isNull()) {
        pauseButton_->setText(pauseLabel);
        pauseButton_->setAccessibleName(pauseLabel);
        pauseButton_->setIcon(makeIcon(paused ? IconKind::play : IconKind::pause, Theme::textPrimary));
    }
    enableIf(pauseButton_, active, [this] { controller_->togglePause(); });
    enableIf(skipButton_, active, [this] { controller_->skip(); });
    enableIf(abortButton_, active, [this] { controller_->confirmAbort(); });
}

void TimerScreen::handlePrimaryTap() {
    if (controller_->isReady()) {
        controller_->openActiveTimerOrStream();
    } else {
        controller_->showQuickEdit();
    }
}

void TimerScreen::handleCountdownTap() {
    if (controller_->isReady()) {
        controller_->editFocusDuration();
    } else {
        controller_->showQuickEdit();
    }
}

}  // namespace pestrel
