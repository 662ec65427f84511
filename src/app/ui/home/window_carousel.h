#pragma once

// The strip on the home screen where the user picks the windows that count as focus: one 56-point tile per
// window the host lists (Pestrel's own windows left out), marked with its application's icon, tapped to select or
// deselect; the selection goes straight to the monitor. Resting the pointer on a tile opens a larger preview card
// above it, with the window's application and title. While window
// previews are not permitted, the strip offers to ask for the permission (unless asking cannot help: where the
// host can only show application icons it says nothing about permissions). When the host cannot see this
// session's windows, the strip shows no tiles, only a line saying so.
//
// One carousel lives for one loaded session: the home screen replaces it at every load, so its selection copy,
// thumbnail cache and timers start afresh. Answers that arrive after it is gone are dropped.

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "monitor/monitor_service.h"

class QLabel;
class QToolButton;

namespace pestrel {

class Clock;
class ClockTimer;
class HorizontalStrip;
class OverlayEntry;

class WindowCarousel final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshInterval{15000};
    static constexpr std::chrono::milliseconds kHoverDelay{250};
    static constexpr std::chrono::milliseconds kExitGrace{150};
    static constexpr int kTileSize = 56;
    static constexpr int kTileSpacing = 8;
    static constexpr int kCardMargin = 8;
    // The line shown instead of the tiles when the host cannot watch this session's windows, and what would help.
    // Marked for translation here and translated where shown.
    static constexpr char kWatchingUnavailable[] =
        QT_TRANSLATE_NOOP("pestrel::WindowCarousel", "Window watching isn't available in this session");
    static constexpr char kWatchingUnavailableHelp[] = QT_TRANSLATE_NOOP(
        "pestrel::WindowCarousel",
        "Pestrel sees windows in X11 sessions, on KDE Plasma (KWin), on GNOME Shell with Pestrel's Shell extension "
        "turned on, and on compositors built on wlroots (sway, Hyprland, river, Wayfire, labwc). Here Start focus "
        "runs a plain timer and nothing is watched.");

    // What the home screen hands the carousel; fixed for its lifetime.
    struct Config {
        MonitorService* monitor = nullptr;
        // Told after every toggle with the new selection.
        std::function<void(const WindowSelection&)> onSelectionChanged;
        // The user has asked for the screen-recording permission before.
        bool thumbnailAccessRequested = false;
        // Told each time the user asks for previews.
        std::function<void()> onThumbnailAccessRequested;
        Clock* clock = nullptr;  // null: the system clock
    };

    // Sets up: copies the monitor's selection, loads the window list, asks whether previews are permitted and
    // starts the 15-second refresh.
    explicit WindowCarousel(Config config, QWidget* parent = nullptr);
    // Cancels the timers and removes the preview card.
    ~WindowCarousel() override;

    // Loads the window list again.
    void refresh();
    // Asks whether the host watches, and while it does not, what would let it.
    void askWatching();
    void turnOnWatching();
    // Selects or deselects `window`, then hands the selection to the monitor and to onSelectionChanged.
    void toggle(const WindowInfo& window);
    // The thumbnail received for the window so far; asks the host for it the first time.
    std::optional<QByteArray> thumbFor(std::int64_t windowId);
    // The icon received for the window's application so far (null: none, or not yet); asks the host for it the
    // first time a window of that application is shown. Windows of one application share it.
    QImage iconFor(const WindowInfo& window);
    // Tells onThumbnailAccessRequested, asks for the permission, then reads it back, redraws and, once
    // permitted, reloads the window list.
    void requestThumbnailAccess();

    // Read access for the screen and tests.
    const WindowSelection& selected() const { return selected_; }
    const std::vector<WindowInfo>& windows() const { return windows_; }
    bool thumbsAvailable() const { return thumbsAvailable_; }
    bool needsRestart() const { return needsRestart_; }
    bool watchingAvailable() const { return watchingAvailable_; }
    std::optional<std::int64_t> hoveredWindowId() const { return hoveredWindowId_; }
    // The preview card while one is shown.
    QWidget* previewCard() const;
    // The tile of a window while it is shown.
    QWidget* tileFor(std::int64_t windowId) const;

    // The card's left edge for a tile at `tileX` of width `tileWidth` on an overlay `overlayWidth` wide: centred
    // over the tile, kept kCardMargin inside both sides (8 when the overlay is too narrow for that).
    static int cardLeft(int tileX, int tileWidth, int overlayWidth);

protected:
    void leaveEvent(QEvent* event) override;

private:
    // Hovering. The tile under the pointer opens its preview after kHoverDelay; leaving tile and card for
    // kExitGrace closes it.
    void onHoverEnter(std::int64_t windowId);
    void onHoverExit(std::int64_t windowId);
    void scheduleExitGrace();
    void showPreview(const WindowInfo& window);
    void dismissPreview();
    void onPreviewEnter();
    void onPreviewExit();

    // The setup line while the host does not watch: what it says and the step it offers.
    void rebuildSetup();
    bool isSelected(std::int64_t windowId) const;
    // Drops the pictures, requests and tiles of windows no longer listed, and the icons of applications that have
    // none listed.
    void forgetClosedWindows();
    const WindowInfo* windowById(std::int64_t windowId) const;
    // Redraws the enable-previews control, the hint and the tiles from the state.
    void redraw();
    void rebuildPreview();
    QWidget* buildEnablePreviewsChip();

    Config config_;
    Clock* clock_;

    WindowSelection selected_;
    std::vector<WindowInfo> windows_;
    std::map<std::int64_t, std::optional<QByteArray>> thumbCache_;
    std::set<std::int64_t> thumbRequested_;
    std::map<std::int64_t, QPointer<QWidget>> tileKeys_;
    // Application icons by application (its id, else its process): asked once, kept while a window of it is
    // listed. A null image: it has none.
    std::map<std::string, QImage> iconCache_;
    std::set<std::string> iconRequested_;
    bool thumbsAvailable_ = true;
    bool needsRestart_ = false;
    bool captureRequestable_ = true;  // asking for the permission could help
    bool watchingAvailable_ = true;   // the host sees this session's windows
    std::unique_ptr<ClockTimer> refreshTimer_;
    std::unique_ptr<ClockTimer> hoverTimer_;
    std::unique_ptr<ClockTimer> exitGraceTimer_;
    std::optional<std::int64_t> hoveredWindowId_;
    std::optional<std::int64_t> previewWindowId_;
    std::unique_ptr<OverlayEntry> previewEntry_;

    QWidget* chipSlot_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* limitLine_ = nullptr;
    // Under the limit line: what would let the host watch (a button that turns it on, or a line to log out).
    QWidget* setupSlot_ = nullptr;
    WatchingSetupInfo setup_;
    bool turningOn_ = false;
    QWidget* tileRow_ = nullptr;
    HorizontalStrip* strip_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
};

}  // namespace pestrel
