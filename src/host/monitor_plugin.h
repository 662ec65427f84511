#pragma once

// The host's side of the monitor channels:
//   "pestrel/monitor"           requests: listWindows, listRunningApps, windowThumbnail, windowIcon,
//                               thumbnailsAvailable, requestThumbnailAccess, thumbnailAccessRequestable (whether
//                               asking could help),
//                               watchingAvailable (whether the backend sees this session's windows),
//                               accessibilityAvailable, requestAccessibilityAccess;
//   "pestrel/frontmost_window"  events {"windowId": int, "bundleId": string|null, ["title": string]} whenever the
//                               frontmost window, its application or its title changes, while the app listens: asked
//                               whenever the window system announces a change, and by a safety poll, each second where
//                               the backend may miss a change and every few seconds where it announces them all.
// Everything runs on the UI thread except the picture work of windowThumbnail and windowIcon, which runs on the
// shared thread pool and replies from the UI thread.

#include "host/window_system.h"
#include "toolkit/channels/channels.h"
#include "toolkit/channels/monitor_protocol.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace pestrel {

// Thumbnails are reduced to at most this many pixels wide.
inline constexpr int kThumbnailMaxWidth = 300;

class MonitorPlugin final : public StreamHandler {
public:
    explicit MonitorPlugin(std::shared_ptr<WindowSystem> windowSystem);
    ~MonitorPlugin() override;

    // Creates both monitor channels on `messenger`: a new plug-in becomes the event channel's stream handler (the
    // channel keeps it alive) and the dispatcher answers the request channel. Returns the plug-in.
    static std::shared_ptr<MonitorPlugin> registerWith(BinaryMessenger& messenger,
                                                       std::shared_ptr<WindowSystem> windowSystem);

    // Event channel: starts watching (polls at once, then on every announced change and by the safety poll) and
    // restarts de-duplication.
    std::optional<MethodError> onListen(const EncodableValue& arguments, EventSink sink) override;
    // Event channel: stops watching.
    std::optional<MethodError> onCancel(const EncodableValue& arguments) override;
    // One poll: sends an event when the frontmost window, its application id or its title differs from the last
    // one sent since the listen.
    void pollFrontmostWindow();
    // Whether the safety poll's timer runs.
    bool isWatching() const;

    // The request channel's dispatcher. Uses no plug-in state, only the window system.
    static void handleMethodCall(const std::shared_ptr<WindowSystem>& windowSystem, const MethodCall& call,
                                 const MethodResult& result);

    // On-screen windows of layer 0, front to back.
    static std::vector<WindowEntry> onScreenLayerZeroWindows(WindowSystem& windowSystem);
    // Window records of the layer-0 windows, front to back, with titles when they may be read.
    static EncodableList listWindows(WindowSystem& windowSystem);
    // Regular applications with an id and a name, stably sorted by name in code-point order after NFC.
    static EncodableList listRunningApps(WindowSystem& windowSystem);
    // The thumbnail of one window: its picture when capture is allowed and works, else its owner's icon; nothing
    // when the window does not exist. Safe on a background thread.
    static std::optional<QByteArray> thumbnailPNG(WindowSystem& windowSystem, std::uint32_t windowId, bool canCapture);
    // The icon of the window's application, scaled to fit kWindowIconMaxSize pixels square (never enlarged), as
    // PNG; nothing when the window does not exist or its application has no icon. Safe on a background thread.
    static std::optional<QByteArray> iconPNG(WindowSystem& windowSystem, std::uint32_t windowId);
    // PNG of `image` scaled to at most `maxWidth` pixels wide, never enlarged; nothing for an empty image.
    static std::optional<QByteArray> scaledPNGData(const QImage& image, int maxWidth);
    // PNG of `image`; nothing when encoding fails.
    static std::optional<QByteArray> pngData(const QImage& image);

private:
    void stopWatching();
    // The safety poll's distance in ms, from what the window system announces.
    int pollInterval() const;

    std::shared_ptr<WindowSystem> windowSystem_;
    std::optional<EventSink> eventSink_;
    std::unique_ptr<QTimer> timer_;
    bool hasPolled_ = false;
    std::int64_t lastWindowId_ = 0;
    std::optional<std::string> lastAppId_;
    std::optional<std::string> lastTitle_;  // what the last event said; dropped when the app stops listening
};

}  // namespace pestrel
