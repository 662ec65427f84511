/*
 * Shows one tile per window the monitor lists, leaving out windows whose appId equals kAppId, in a
 * horizontal strip; tapping a tile toggles that window in the selection, which goes straight back
 * to the monitor. Each answer from the monitor arrives later through onFinished and lands in
 * shared state: the window list, per-window thumbnails, per-application icons and the flags for
 * watching, preview permission and restart. Every change ends in redraw, which rebuilds the
 * controls and re-presents the tiles from that state. Resting on a tile opens a preview card in
 * the overlay after kHoverDelay; leaving tile and card for kExitGrace closes it. Caches and
 * request sets are pruned whenever the list changes, and answers for windows that closed meanwhile
 * are dropped.
 */
#include "ui/home/window_carousel.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "toolkit/core/app_id.h"
#include "toolkit/core/clock.h"
#include "toolkit/core/continuation.h"
#include "toolkit/widgets/horizontal_strip.h"
#include "toolkit/widgets/overlay.h"
#include "ui/home/window_preview_card.h"
#include "ui/home/window_thumbnail.h"
#include "ui/style/controls.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {
namespace {

// What the icon cache knows an application by: its id, or without one its process, whose windows share an owner.
std::string iconKey(const WindowInfo& window) {
    // The prefixes keep an application id from colliding with a process number: appId "term" gives
    // "app:term", while no appId and ownerPid 42 give "pid:42", so all windows of process 42 share
    // one icon.
    return window.appId ? "app:" + *window.appId : "pid:" + std::to_string(window.ownerPid);
}

// One window of the strip: its thumbnail covering a 56-point square, framed in accent with a check badge while
// selected. Its application's icon sits small in the bottom-left corner, so that a blank or white picture still
// says whose window it is; without a picture the icon (or a generic window glyph) fills the middle.
class WindowTile final : public QAbstractButton {
public:
    WindowTile(std::int64_t windowId, std::function<void(std::int64_t)> onEnter,
               std::function<void(std::int64_t)> onLeave)
        : windowId_(windowId), onEnter_(std::move(onEnter)), onLeave_(std::move(onLeave)) {
        // Each tile carries a distinct name built from its window id, e.g. window 7 gives
        // window_thumb_7.
        setObjectName(QStringLiteral("window_thumb_%1").arg(windowId));
        setFixedSize(WindowCarousel::kTileSize, WindowCarousel::kTileSize);
        // The checked state mirrors the selection; the carousel connects to toggled and resets the
        // check through present.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Strong focus lets the keyboard reach the tile and toggle it, and the focus ring is drawn
        // in paintEvent.
        setFocusPolicy(Qt::StrongFocus);
    }

    // Repaints and tells assistive technology only what changed: the strip is presented again at every refresh
    // of the window list, which mostly finds the windows as they were.
    void present(const WindowInfo& window, bool selected, const std::optional<QByteArray>& thumbnail,
                 const QImage& icon) {
        const QString label = windowLabel(window);
        if (accessibleName() != label) setAccessibleName(label);
        if (isChecked() != selected) setChecked(selected);
        bool changed = false;
        // Decoding happens only when the bytes differ from the last ones, so a refresh that finds
        // the same picture costs one comparison.
        if (thumbnail != bytes_) {
            bytes_ = thumbnail;
            image_ = decodeThumbnail(thumbnail);
            changed = true;
        }
        // QImage cache keys compare identity, so the same cached icon handed again causes no
        // repaint.
        if (icon.cacheKey() != icon_.cacheKey()) {
            icon_ = icon;
            changed = true;
        }
        if (changed) update();
    }
    bool hasPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The one-point inset keeps the antialiased rounded frame inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        p.fillPath(shape, Theme::surface);
        p.save();
        p.setClipPath(shape);
        // Fallback order: the thumbnail covers the box, else the application icon is drawn 28
        // points wide and centred, else a 26-point generic window glyph is.
        if (!image_.isNull()) {
            paintCovering(p, image_, box);
        } else if (!icon_.isNull()) {
            paintAppIcon(p, icon_, QRectF(box.center().x() - 14, box.center().y() - 14, 28, 28));
        } else {
            const int icon = 26;
            p.drawPixmap(QPointF(box.center().x() - icon / 2.0, box.center().y() - icon / 2.0),
                         iconPixmap(IconKind::window, Theme::textMuted, icon, devicePixelRatioF()));
        }
        p.restore();
        // The badge is drawn after restore, outside the rounded clip, and only when a thumbnail
        // fills the tile; on a 56-point tile it spans y 32 to 52.
        if (!image_.isNull() && !icon_.isNull()) paintAppIconBadge(p, icon_, QRectF(4, height() - 24, 20, 20));
        const bool selected = isChecked();
        const double border = selected ? 2 : 1;
        // Colour priority: accent while selected, else the secondary text colour while focused,
        // else the plain outline.
        p.setPen(QPen(selected ? Theme::accent : (hasFocus() ? Theme::textSecondary : Theme::outline), border));
        p.setBrush(Qt::NoBrush);
        // This keeps the stroke inside the box: a 2-point border shifts the rect 0.5 inward on
        // each side, while a 1-point border leaves it unchanged.
        p.drawRoundedRect(box.adjusted(border / 2 - 0.5, border / 2 - 0.5, 0.5 - border / 2, 0.5 - border / 2), 10, 10);
        // The 16-point badge sits at the top-right: x 37 to 53 on a 56-point tile.
        if (selected) paintCheckBadge(p, QRectF(width() - 19, 3, 16, 16));
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        // The carousel's hover logic runs after Qt's own enter handling.
        onEnter_(windowId_);
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        onLeave_(windowId_);
    }

private:
    std::int64_t windowId_;
    std::function<void(std::int64_t)> onEnter_;
    std::function<void(std::int64_t)> onLeave_;
    // The last bytes are kept only to compare against the next present; image_ is what gets
    // painted.
    std::optional<QByteArray> bytes_;
    QImage image_;
    QImage icon_;  // null: none (yet)
};

}  // namespace

WindowCarousel::WindowCarousel(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), clock_(config_.clock ? config_.clock : &systemClock()) {
    setObjectName(QStringLiteral("windowCarousel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // The chip slot's content is swapped by redraw according to the chip state it stores as a
    // property.
    chipSlot_ = new QWidget;
    chipSlot_->setObjectName(QStringLiteral("enablePreviews"));
    auto* chipLayout = new QVBoxLayout(chipSlot_);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipSlot_);

    limitLine_ = new QWidget;
    limitLine_->setObjectName(QStringLiteral("watchingUnavailable"));
    {
        auto* layout = new QHBoxLayout(limitLine_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addStretch(1);
        layout->addWidget(iconLabel(IconKind::info, Theme::textSecondary, 16));
        auto* text = wrappedLabel(tr(kWatchingUnavailable), Theme::textSecondary);
        // The line stays on a single line; the longer help goes into its tooltip and accessible
        // description.
        text->setWordWrap(false);
        text->setAccessibleDescription(tr(kWatchingUnavailableHelp));
        layout->addWidget(text);
        layout->addStretch(1);
    }
    limitLine_->setToolTip(tr(kWatchingUnavailableHelp));
    limitLine_->setVisible(false);
    column->addWidget(limitLine_);
    setupSlot_ = new QWidget;
    setupSlot_->setObjectName(QStringLiteral("watchingSetup"));
    auto* setupLayout = new QVBoxLayout(setupSlot_);
    setupLayout->setContentsMargins(0, 0, 0, 0);
    setupLayout->setSpacing(4);
    setupSlot_->setVisible(false);
    column->addWidget(setupSlot_);

    hint_ = wrappedLabel(tr("Tap the windows that count as focus"), Theme::textSecondary);
    hint_->setObjectName(QStringLiteral("carouselHint"));
    hint_->setAlignment(Qt::AlignCenter);
    column->addWidget(hint_);

    auto* row = tileRow_ = new QWidget;
    // The row is exactly one tile high.
    row->setFixedHeight(kTileSize);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(kTileSpacing);
    strip_ = new HorizontalStrip(kTileSpacing);
    strip_->setObjectName(QStringLiteral("windowStrip"));
    // Scrolling moves the tile away from the card's fixed position, so the card is closed.
    strip_->setOnScrolled([this] { dismissPreview(); });
    rowLayout->addWidget(strip_, 1);
    refreshButton_ = new QToolButton;
    refreshButton_->setObjectName(QStringLiteral("refreshWindows"));
    refreshButton_->setIcon(makeIcon(IconKind::refresh, Theme::textSecondary));
    refreshButton_->setIconSize(QSize(20, 20));
    refreshButton_->setAutoRaise(true);
    refreshButton_->setToolTip(tr("Refresh window list"));
    refreshButton_->setAccessibleName(tr("Refresh window list"));
    connect(refreshButton_, &QToolButton::clicked, this, [this] { refresh(); });
    rowLayout->addWidget(refreshButton_);
    column->addWidget(row);

    // Set-up.
    selected_ = config_.monitor->selectedWindows();
    // Asked before the window list, so that their answers come before it and the first tiles ask only for what
    // they can show (no icon badges where the thumbnails are icons).
    askWatching();
    // A host that cannot answer leaves the previews off.
    onFinished(this, config_.monitor->canCaptureWindows(), [this](bool available) {
        thumbsAvailable_ = available;
        // Still unavailable after the user has asked before: the chip and card offer the restart
        // line instead of the button.
        if (!available && config_.thumbnailAccessRequested) needsRestart_ = true;
        redraw();
    });
    // A failed answer (an older host) leaves both as they were: watching, and a permission worth asking for.
    onFinished(this, config_.monitor->canRequestCaptureAccess(), [this](bool requestable) {
        // captureRequestable_ starts true, so a true answer changes nothing and skips the redraw.
        if (requestable == captureRequestable_) return;
        captureRequestable_ = requestable;
        redraw();
        rebuildPreview();
    });
    // The first listing runs now, then every kRefreshInterval; the timer lives as long as
    // refreshTimer_ holds it.
    refresh();
    refreshTimer_ = clock_->periodic(kRefreshInterval, [this] { refresh(); });
    // Drawing once now means the layout matches the initial flags before any answer arrives.
    redraw();
}

WindowCarousel::~WindowCarousel() {
    // Timers and the card hold callbacks that capture this; they are released here first, while
    // every member those callbacks use still exists.
    refreshTimer_.reset();
    hoverTimer_.reset();
    exitGraceTimer_.reset();
    previewEntry_.reset();
}

int WindowCarousel::cardLeft(int tileX, int tileWidth, int overlayWidth) {
    // The card's centre is placed over the tile's centre, then clamped between kCardMargin and
    // overlayWidth - kWidth - kCardMargin. The max keeps the upper bound at least 8, because
    // std::clamp requires lo <= hi; on an overlay narrower than kWidth + 16 the card then sits at
    // 8.
    return std::clamp(tileX + tileWidth / 2 - WindowPreviewCard::kWidth / 2, kCardMargin,
                      std::max(kCardMargin, overlayWidth - WindowPreviewCard::kWidth - kCardMargin));
}

bool WindowCarousel::isSelected(std::int64_t windowId) const {
    // The selection holds (window id, appId) pairs and is searched linearly.
    return std::any_of(selected_.begin(), selected_.end(), [&](const auto& entry) { return entry.first == windowId; });
}

const WindowInfo* WindowCarousel::windowById(std::int64_t windowId) const {
    const auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](const WindowInfo& w) { return w.windowId == windowId; });
    // The pointer refers into windows_ and is invalid once a refresh replaces the list; callers
    // copy the window before acting on it.
    return it == windows_.end() ? nullptr : &*it;
}

QWidget* WindowCarousel::previewCard() const {
    return previewEntry_ ? previewEntry_->widget() : nullptr;
}

QWidget* WindowCarousel::tileFor(std::int64_t windowId) const {
    const auto it = tileKeys_.find(windowId);
    // QPointer turns null once a tile is deleted, so a deleted tile reads as absent.
    return it == tileKeys_.end() ? nullptr : it->second.data();
}

void WindowCarousel::refresh() {
    // A failed listing keeps the windows shown.
    onFinished(this, config_.monitor->listWindows(), [this](std::vector<WindowInfo> listed) {
        std::vector<WindowInfo> kept;
        for (WindowInfo& window : listed) {
            // Windows without an appId compare unequal to kAppId and are kept.
            if (window.appId != std::optional<std::string>(kAppId)) kept.push_back(std::move(window));
        }
        // The same windows as before: nothing to forget or to draw again.
        if (kept == windows_) return;
        windows_ = std::move(kept);
        // Forgetting runs before redraw, so redraw never re-presents tiles of windows that closed.
        forgetClosedWindows();
        redraw();
    });
}

void WindowCarousel::forgetClosedWindows() {
    // A desktop opens and closes windows all day: what was kept per window goes with it, and a new window that
    // is given a closed one's number is asked for its own picture.
    std::set<std::int64_t> open;
    for (const WindowInfo& window : windows_) open.insert(window.windowId);
    const auto closed = [&open](std::int64_t windowId) { return !open.contains(windowId); };
    std::erase_if(thumbCache_, [&](const auto& entry) { return closed(entry.first); });
    // Dropping the request mark makes a late answer for the closed window be ignored, and a new
    // window that reuses the number asks again.
    std::erase_if(thumbRequested_, closed);
    std::erase_if(tileKeys_, [&](const auto& entry) { return closed(entry.first); });
    std::set<std::string> running;
    // Icons are keyed by application, so one stays cached while any window of it is listed.
    for (const WindowInfo& window : windows_) running.insert(iconKey(window));
    const auto gone = [&running](const std::string& key) { return !running.contains(key); };
    std::erase_if(iconCache_, [&](const auto& entry) { return gone(entry.first); });
    std::erase_if(iconRequested_, gone);
}

std::optional<QByteArray> WindowCarousel::thumbFor(std::int64_t windowId) {
    // insert reports true only the first time, so each window id is requested once until it is
    // forgotten or the permission is re-read.
    if (thumbRequested_.insert(windowId).second) {
        // A failed request shows the window without a picture, like a window that has none.
        const auto answered = [this, windowId](std::optional<QByteArray> picture) {
            if (!thumbRequested_.contains(windowId)) return;  // the window closed meanwhile
            thumbCache_[windowId] = std::move(picture);
            redraw();
            // The card is rebuilt only if it is open and the pointer still rests on this window.
            if (hoveredWindowId_ == windowId && previewEntry_) rebuildPreview();
        };
        // A failure is cached as no picture, so it is not requested again.
        onFinished(this, config_.monitor->thumbnail(windowId), answered, [answered] { answered(std::nullopt); });
    }
    const auto it = thumbCache_.find(windowId);
    // Before any answer this is nullopt, which tiles treat the same as a window without a picture.
    return it == thumbCache_.end() ? std::nullopt : it->second;
}

QImage WindowCarousel::iconFor(const WindowInfo& window) {
    const std::string key = iconKey(window);
    if (iconRequested_.insert(key).second) {
        // A failed request counts as no icon, and is not repeated for this application.
        const auto answered = [this, key](const std::optional<QByteArray>& png) {
            if (!iconRequested_.contains(key)) return;  // its last window closed meanwhile
            // An empty or undecodable answer is cached as a null image, which also stops repeat
            // requests for this application.
            iconCache_[key] = decodeThumbnail(png);
            if (iconCache_[key].isNull()) return;  // nothing new to draw
            redraw();
            // Only a card showing a window of this same application needs the new icon.
            if (previewWindowId_) {
                const WindowInfo* shown = windowById(*previewWindowId_);
                if (shown && iconKey(*shown) == key) rebuildPreview();
            }
        };
        onFinished(this, config_.monitor->windowIcon(window.windowId), answered,
                   [answered] { answered(std::nullopt); });
    }
    const auto it = iconCache_.find(key);
    // A null image means no icon, or not yet answered.
    return it == iconCache_.end() ? QImage() : it->second;
}

void WindowCarousel::toggle(const WindowInfo& window) {
    const auto it = std::find_if(selected_.begin(), selected_.end(),
                                 [&](const auto& entry) { return entry.first == window.windowId; });
    // An entry already present is removed; otherwise one is appended with its appId, so the
    // selection keeps tapping order.
    if (it != selected_.end())
        selected_.erase(it);
    else
        selected_.emplace_back(window.windowId, window.appId);
    // Redrawing first sets the tile checks in step with the selection before the monitor and the
    // callback hear of it.
    redraw();
    config_.monitor->setSelectedWindows(selected_);
    if (config_.onSelectionChanged) config_.onSelectionChanged(selected_);
}

void WindowCarousel::requestThumbnailAccess() {
    if (config_.onThumbnailAccessRequested) config_.onThumbnailAccessRequested();
    // Whatever the request answers, the permission is asked afresh; a failed answer counts as not granted.
    const auto askAgain = [this] {
        // Both the picture cache and its request set are cleared, so every listed window asks
        // again under the new permission; the list is reloaded only when the permission was
        // granted.
        const auto answered = [this](bool granted) {
            thumbsAvailable_ = granted;
            // Still not granted after asking: the chip switches to the restart line.
            needsRestart_ = !granted;
            thumbCache_.clear();
            thumbRequested_.clear();
            redraw();
            if (previewEntry_) rebuildPreview();
            if (granted) refresh();
        };
        onFinished(this, config_.monitor->canCaptureWindows(), answered, [answered] { answered(false); });
    };
    onFinished(
        this, config_.monitor->requestCaptureAccess(), [askAgain](bool) { askAgain(); }, askAgain);
}

QWidget* WindowCarousel::buildEnablePreviewsChip() {
    // Chip state 2 in redraw: an info line with a link that asks again; otherwise state 1, a
    // centred button.
    if (needsRestart_) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addStretch(1);
        layout->addWidget(iconLabel(IconKind::info, Theme::textSecondary, 16));
        auto* text = wrappedLabel(tr("Granted \u2014 restart to load previews"), Theme::textSecondary);
        text->setWordWrap(false);
        layout->addWidget(text);
        layout->addWidget(accentLink(tr("Try again"), [this] { requestThumbnailAccess(); }));
        layout->addStretch(1);
        return line;
    }
    auto* button = new PrimaryButton(tr("Enable window previews"), [this] { requestThumbnailAccess(); });
    button->setExpand(false);
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    return holder;
}

void WindowCarousel::askWatching() {
    onFinished(this, config_.monitor->watchingAvailable(), [this](bool available) {
        // While unavailable, the setup step is fetched on every ask, even when the state itself
        // did not change.
        if (!available) {
            onFinished(this, config_.monitor->watchingSetup(), [this](const WatchingSetupInfo& setup) {
                setup_ = setup;
                rebuildSetup();
            });
        }
        // An unchanged answer skips the redraw, so periodic asking costs no layout work.
        if (available == watchingAvailable_) return;
        watchingAvailable_ = available;
        // The tiles are about to be hidden, so any card over them goes too.
        if (!watchingAvailable_) dismissPreview();
        if (watchingAvailable_) {
            // Watching became available: the setup line is cleared and hidden, and the list is
            // loaded for the tiles about to show.
            setup_ = {};
            rebuildSetup();
            refresh();
        }
        redraw();
    });
}

void WindowCarousel::turnOnWatching() {
    // The flag blocks a second start and makes rebuildSetup draw the disabled "Turning on…"
    // button.
    if (turningOn_) return;
    turningOn_ = true;
    rebuildSetup();
    onFinished(this, config_.monitor->turnOnWatching(), [this](const WatchingSetupInfo& setup) {
        turningOn_ = false;
        setup_ = setup;
        rebuildSetup();
        // A step of none means nothing remains to set up, so availability is asked again.
        if (setup.step == WatchingSetupInfo::Step::none) askWatching();
    });
}

void WindowCarousel::rebuildSetup() {
    QLayout* layout = setupSlot_->layout();
    // Every widget in the slot is deleted before the setup line is built again from setup_.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool shown = !watchingAvailable_ && setup_.step != WatchingSetupInfo::Step::none;
    setupSlot_->setVisible(shown);
    if (!shown) return;
    auto* message = wrappedLabel(setup_.message, Theme::textSecondary);
    message->setAlignment(Qt::AlignHCenter);
    layout->addWidget(message);
    // Only the turnOn step offers a button; other steps show just the message.
    if (setup_.step == WatchingSetupInfo::Step::turnOn) {
        auto* button = new PrimaryButton(
            turningOn_ ? tr("Turning on…") : tr("Turn on window watching"),
            // Without an action while it runs: drawn disabled.
            turningOn_ ? std::function<void()>() : [this] { turnOnWatching(); });
        button->setExpand(false);
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(button, 0, Qt::AlignHCenter);
        layout->addWidget(holder);
    }
}

void WindowCarousel::redraw() {
    // Without watching there is nothing to pick: the limit line stands alone.
    limitLine_->setVisible(!watchingAvailable_);
    tileRow_->setVisible(watchingAvailable_);
    // The enable-previews control is rebuilt only when what it shows changes; it is not offered where asking
    // cannot help.
    const int chipState =
        (thumbsAvailable_ || !captureRequestable_ || !watchingAvailable_) ? 0 : (needsRestart_ ? 2 : 1);
    // An unset property reads as 0, so the first redraw in state 0 builds nothing.
    if (chipSlot_->property("shownState").toInt() != chipState) {
        chipSlot_->setProperty("shownState", chipState);
        QLayout* layout = chipSlot_->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (chipState != 0) layout->addWidget(buildEnablePreviewsChip());
    }
    chipSlot_->setVisible(chipState != 0);
    hint_->setVisible(selected_.empty() && watchingAvailable_);

    std::vector<QWidget*> tiles;
    if (!watchingAvailable_) {
        // Returning before the loop means that, without watching, no thumbnail or icon is
        // requested.
        strip_->setItems(tiles);  // and no thumbnails asked for
        return;
    }
    tiles.reserve(windows_.size());
    for (const WindowInfo& window : windows_) {
        // operator[] creates an empty entry for a new window id; the tile is created below and
        // stored into it.
        QPointer<QWidget>& key = tileKeys_[window.windowId];
        // Only WindowTiles are stored in tileKeys_.
        auto* tile = static_cast<WindowTile*>(key.data());
        if (!tile) {
            tile = new WindowTile(
                window.windowId, [this](std::int64_t id) { onHoverEnter(id); },
                [this](std::int64_t id) { onHoverExit(id); });
            const std::int64_t id = window.windowId;
            // A tap, a key or an accessibility toggle flips the check; redraws set it back in step with the
            // selection, which toggles nothing.
            connect(tile, &QAbstractButton::toggled, this, [this, id](bool checked) {
                // present calls setChecked, which emits toggled; when the check already equals the
                // selection nothing is toggled, so redraws do not loop.
                if (checked == isSelected(id)) return;
                dismissPreview();
                if (const WindowInfo* w = windowById(id)) {
                    // toggle works on a copy, not on a reference into windows_.
                    const WindowInfo copy = *w;
                    toggle(copy);
                }
            });
            key = tile;
        }
        // Where no picture can be taken the thumbnail is the icon already: no badge, and nothing to ask.
        tile->present(window, isSelected(window.windowId), thumbFor(window.windowId),
                      thumbsAvailable_ ? iconFor(window) : QImage());
        tiles.push_back(tile);
    }
    strip_->setItems(tiles);
    // Every tile handed to the strip is made visible after setItems.
    for (QWidget* tile : tiles) tile->setVisible(true);
}

void WindowCarousel::onHoverEnter(std::int64_t windowId) {
    // Any pending preview or grace is cancelled, so only the latest tile under the pointer can
    // open a card.
    hoverTimer_.reset();
    exitGraceTimer_.reset();
    hoveredWindowId_ = windowId;
    hoverTimer_ = clock_->singleShot(kHoverDelay, [this, windowId] {
        // A hover that has moved on to another tile or been dismissed cancels this opening.
        if (hoveredWindowId_ != windowId) return;
        if (const WindowInfo* window = windowById(windowId)) {
            const WindowInfo copy = *window;
            showPreview(copy);
        }
    });
}

void WindowCarousel::onHoverExit(std::int64_t windowId) {
    // Leaving a tile the pointer has already left for another starts no grace.
    if (hoveredWindowId_ == windowId) scheduleExitGrace();
}

void WindowCarousel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Leaving the whole carousel also starts the grace, not only leaving a tile.
    scheduleExitGrace();
}

void WindowCarousel::scheduleExitGrace() {
    // The assignment replaces and releases any earlier grace timer, so one grace runs at a time.
    exitGraceTimer_ = clock_->singleShot(kExitGrace, [this] { dismissPreview(); });
}

void WindowCarousel::onPreviewEnter() {
    // Reaching the card within the grace keeps it open.
    exitGraceTimer_.reset();
}

void WindowCarousel::onPreviewExit() {
    // Leaving the card closes it at once, without grace.
    dismissPreview();
}

void WindowCarousel::dismissPreview() {
    hoverTimer_.reset();
    exitGraceTimer_.reset();
    hoveredWindowId_.reset();
    previewWindowId_.reset();
    previewEntry_.reset();
}

void WindowCarousel::showPreview(const WindowInfo& window) {
    QWidget* tile = tileFor(window.windowId);
    // A tile that is missing or hidden gets no card.
    if (!tile || !tile->isVisible()) return;
    QWidget* overlay = overlayOf(tile);
    if (!overlay) return;
    const QPoint at = tile->mapTo(overlay, QPoint(0, 0));
    const int left = cardLeft(at.x(), tile->width(), overlay->width());
    // bottom is measured up from the overlay's bottom edge to kCardMargin above the tile: overlay
    // height 600 and tile top 500 give 108.
    const int bottom = overlay->height() - at.y() + kCardMargin;
    // The old card goes before the new one, so at most one is shown.
    previewEntry_.reset();
    previewWindowId_ = window.windowId;
    const std::int64_t id = window.windowId;
    // The factory runs again on every rebuild and reads the current list, caches and flags; the
    // captured window stands in if the list has since dropped it.
    previewEntry_ = std::make_unique<OverlayEntry>(overlay, left, bottom, [this, id, window]() -> QWidget* {
        WindowPreviewCard::Values values;
        const WindowInfo* listed = windowById(id);
        values.window = listed ? *listed : window;
        const auto cached = thumbCache_.find(id);
        if (cached != thumbCache_.end()) values.thumbnailBytes = cached->second;
        values.selected = isSelected(id);
        if (const auto icon = iconCache_.find(iconKey(values.window)); icon != iconCache_.end())
            values.icon = icon->second;
        // Where nothing can be asked for, the thumbnail (the application's icon) is all there is: show it.
        values.thumbsAvailable = thumbsAvailable_ || !captureRequestable_;
        values.needsRestart = needsRestart_;
        values.onRequestAccess = [this] { requestThumbnailAccess(); };
        return new WindowPreviewCard(
            std::move(values), [this] { onPreviewEnter(); }, [this] { onPreviewExit(); });
    });
}

void WindowCarousel::rebuildPreview() {
    if (previewEntry_) previewEntry_->rebuild();
}

}  // namespace pestrel
