#include "host/monitor_plugin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFuture>
#include <QString>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

#include "toolkit/core/continuation.h"

namespace pestrel {

namespace {

// The safety poll: each second while the window system might miss a change, rarely while it announces them all.
constexpr int kPollIntervalMs = 1000;
constexpr int kGuardPollIntervalMs = 5000;

// `text` as valid UTF-8: a malformed sequence from the system becomes U+FFFD, so every record stays encodable.
std::string validUtf8(const std::string& text) {
    return QString::fromStdString(text).toStdString();
}

EncodableValue optionalString(const std::optional<std::string>& text) {
    if (!text) return EncodableValue();
    return EncodableValue(validUtf8(*text));
}

bool fitsPid(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

bool fitsWindowId(std::int64_t value) {
    return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

MonitorPlugin::MonitorPlugin(std::shared_ptr<WindowSystem> windowSystem) : windowSystem_(std::move(windowSystem)) {}

MonitorPlugin::~MonitorPlugin() {
    stopWatching();
}

std::shared_ptr<MonitorPlugin> MonitorPlugin::registerWith(BinaryMessenger& messenger,
                                                           std::shared_ptr<WindowSystem> windowSystem) {
    auto plugin = std::make_shared<MonitorPlugin>(windowSystem);
    EventChannel(messenger, kFrontmostWindowChannel).setStreamHandler(plugin);
    MethodChannel(messenger, kMonitorChannel)
        .setMethodCallHandler([windowSystem](const MethodCall& call, const MethodResult& result) {
            handleMethodCall(windowSystem, call, result);
        });
    return plugin;
}

// --- The frontmost-window watcher ---

std::optional<MethodError> MonitorPlugin::onListen(const EncodableValue&, EventSink sink) {
    stopWatching();
    eventSink_ = std::move(sink);
    hasPolled_ = false;
    pollFrontmostWindow();
    // The window system's announcements make the events prompt; the poll catches anything a backend cannot
    // announce. The plug-in clears the listener before it goes, so `this` outlives it.
    windowSystem_->setFrontmostListener([this] { pollFrontmostWindow(); });
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { pollFrontmostWindow(); });
    timer_->start(pollInterval());
    return std::nullopt;
}

std::optional<MethodError> MonitorPlugin::onCancel(const EncodableValue&) {
    stopWatching();
    eventSink_.reset();
    hasPolled_ = false;
    lastTitle_.reset();
    return std::nullopt;
}

void MonitorPlugin::stopWatching() {
    if (timer_) windowSystem_->setFrontmostListener({});
    timer_.reset();
}

bool MonitorPlugin::isWatching() const {
    return timer_ && timer_->isActive();
}

int MonitorPlugin::pollInterval() const {
    return windowSystem_->announcesFrontmostChanges() ? kGuardPollIntervalMs : kPollIntervalMs;
}

void MonitorPlugin::pollFrontmostWindow() {
    if (!eventSink_) return;
    // Whether the backend announces changes can change with its answer (an X11 manager that publishes no active
    // window), so each poll sets the next one's distance.
    if (timer_ && timer_->interval() != pollInterval()) timer_->start(pollInterval());
    const auto front = windowSystem_->frontmostWindow();
    if (!front || !fitsWindowId(front->windowId)) return;
    // A title goes out only where titles may be read; a new title is a new event (a browser switched tabs).
    std::optional<std::string> title;
    if (front->title && windowSystem_->canReadTitles()) title = validUtf8(*front->title);
    if (hasPolled_ && lastWindowId_ == front->windowId && lastAppId_ == front->appId && lastTitle_ == title) return;
    hasPolled_ = true;
    lastWindowId_ = front->windowId;
    lastAppId_ = front->appId;
    lastTitle_ = title;
    EncodableMap event{{monitor_key::kWindowId, front->windowId}, {monitor_key::kAppId, optionalString(front->appId)}};
    if (title) event.emplace(monitor_key::kTitle, std::move(*title));
    eventSink_->success(std::move(event));
}

// --- The request channel ---

void MonitorPlugin::handleMethodCall(const std::shared_ptr<WindowSystem>& windowSystem, const MethodCall& call,
                                     const MethodResult& result) {
    const std::string& method = call.method;
    if (method == monitor_method::kListWindows) {
        result.success(listWindows(*windowSystem));
    } else if (method == monitor_method::kListRunningApps) {
        result.success(listRunningApps(*windowSystem));
    } else if (method == monitor_method::kWindowThumbnail || method == monitor_method::kWindowIcon) {
        const EncodableValue* id = call.arguments.find(monitor_key::kWindowId);
        if (!id || !id->isInt()) {
            result.error("bad_args", method + " requires an Int windowId");
            return;
        }
        // A number outside the window id range names no window.
        if (!fitsWindowId(*id->asInt())) {
            result.success();
            return;
        }
        const auto windowId = static_cast<std::uint32_t>(*id->asInt());
        // Asked here, on the UI thread: the permission queries are not meant for other threads.
        const bool icon = method == monitor_method::kWindowIcon;
        const bool canCapture = !icon && windowSystem->canCaptureWindows();
        onFinished(QCoreApplication::instance(), QtConcurrent::run([windowSystem, windowId, icon, canCapture] {
                       return icon ? iconPNG(*windowSystem, windowId)
                                   : thumbnailPNG(*windowSystem, windowId, canCapture);
                   }),
                   [result](const std::optional<QByteArray>& png) {
                       result.success(png ? EncodableValue::fromBytes(*png) : EncodableValue());
                   });
    } else if (method == monitor_method::kCanCaptureWindows) {
        result.success(windowSystem->canCaptureWindows());
    } else if (method == monitor_method::kRequestCaptureAccess) {
        result.success(windowSystem->requestCaptureAccess());
    } else if (method == monitor_method::kCanRequestCaptureAccess) {
        result.success(windowSystem->canRequestCaptureAccess());
    } else if (method == monitor_method::kWatchingAvailable) {
        result.success(windowSystem->watchesSession());
    } else if (method == monitor_method::kWatchingSetup || method == monitor_method::kTurnOnWatching) {
        const WatchingSetup setup =
            method == monitor_method::kTurnOnWatching ? windowSystem->turnOnWatching() : windowSystem->watchingSetup();
        const char* step = setup.step == WatchingSetup::Step::turnOn   ? "turnOn"
                           : setup.step == WatchingSetup::Step::logOut ? "logOut"
                                                                       : "none";
        result.success(EncodableMap{{monitor_key::kStep, std::string(step)}, {monitor_key::kMessage, setup.message}});
    } else if (method == monitor_method::kCanReadTitles) {
        result.success(windowSystem->canReadTitles());
    } else if (method == monitor_method::kRequestTitleAccess) {
        result.success(windowSystem->requestTitleAccess());
    } else {
        result.notImplemented();
    }
}

std::vector<WindowEntry> MonitorPlugin::onScreenLayerZeroWindows(WindowSystem& windowSystem) {
    std::vector<WindowEntry> windows = windowSystem.onScreenWindows();
    std::erase_if(windows, [](const WindowEntry& w) { return w.layer != std::int64_t{0}; });
    return windows;
}

EncodableList MonitorPlugin::listWindows(WindowSystem& windowSystem) {
    const auto entries = onScreenLayerZeroWindows(windowSystem);
    const bool canReadTitles = windowSystem.canReadTitles();
    EncodableList records;
    records.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!entry.windowId || !fitsWindowId(*entry.windowId)) continue;
        if (!entry.ownerPid || !fitsPid(*entry.ownerPid)) continue;
        if (!entry.ownerName) continue;
        records.emplace_back(EncodableMap{
            {monitor_key::kWindowId, *entry.windowId},
            {monitor_key::kOwnerPid, static_cast<std::int32_t>(*entry.ownerPid)},
            {monitor_key::kOwnerName, validUtf8(*entry.ownerName)},
            {monitor_key::kAppId, optionalString(entry.appId)},
            {monitor_key::kTitle, canReadTitles ? optionalString(entry.title) : EncodableValue()},
        });
    }
    return records;
}

EncodableList MonitorPlugin::listRunningApps(WindowSystem& windowSystem) {
    struct Record {
        std::string sortKey;  // NFC as UTF-8: byte order is code-point order
        std::string appId;
        std::string name;
    };
    std::vector<Record> records;
    for (const auto& app : windowSystem.runningApplications()) {
        if (!app.regular || !app.appId || !app.name) continue;
        const QString name = QString::fromStdString(*app.name);
        records.push_back(
            {name.normalized(QString::NormalizationForm_C).toStdString(), validUtf8(*app.appId), name.toStdString()});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.sortKey < b.sortKey; });
    EncodableList list;
    list.reserve(records.size());
    for (auto& record : records) {
        list.emplace_back(
            EncodableMap{{monitor_key::kAppId, std::move(record.appId)}, {monitor_key::kName, std::move(record.name)}});
    }
    return list;
}

// --- Thumbnails ---

std::optional<QByteArray> MonitorPlugin::thumbnailPNG(WindowSystem& windowSystem, std::uint32_t windowId,
                                                      bool canCapture) {
    if (canCapture) {
        if (const auto picture = windowSystem.captureWindow(windowId)) {
            if (auto png = scaledPNGData(*picture, kThumbnailMaxWidth)) return png;
        }
    }
    const auto icon = windowSystem.windowIcon(windowId);
    if (!icon || icon->width() <= 0 || icon->height() <= 0) return std::nullopt;
    return pngData(*icon);
}

std::optional<QByteArray> MonitorPlugin::iconPNG(WindowSystem& windowSystem, std::uint32_t windowId) {
    const auto icon = windowSystem.windowIcon(windowId);
    if (!icon || icon->width() <= 0 || icon->height() <= 0) return std::nullopt;
    // A theme's icon may be 512 pixels or a vector drawn large; the badge that shows it is a few dozen.
    const QSize box(kWindowIconMaxSize, kWindowIconMaxSize);
    if (icon->width() <= box.width() && icon->height() <= box.height()) return pngData(*icon);
    const QImage scaled = icon->convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(icon->size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    return pngData(scaled);
}

std::optional<QByteArray> MonitorPlugin::scaledPNGData(const QImage& image, int maxWidth) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0 || maxWidth <= 0) return std::nullopt;
    const double scale = std::min(static_cast<double>(maxWidth) / w, 1.0);
    const int targetWidth = std::max(1, static_cast<int>(w * scale));
    const int targetHeight = std::max(1, static_cast<int>(h * scale));
    const QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    return pngData(scaled);
}

std::optional<QByteArray> MonitorPlugin::pngData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

}  // namespace pestrel
