#include "host/wayland/kwin/kwin_window_system.h"

#include "host/frontmost_announcer.h"
#include "host/wayland/common/app_directory.h"
#include "host/wayland/common/compositor_link.h"
#include "host/wayland/common/window_listing.h"
#include "host/wayland/common/window_owners.h"
#include "host/wayland/common/window_table.h"
#include "host/wayland/kwin/window_reports_script.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace pestrel {

namespace {

constexpr char kKWinService[] = "org.kde.KWin";
constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
constexpr char kScriptInterface[] = "org.kde.kwin.Script";
constexpr char kReportsPath[] = "/io/pestrel/Pestrel/KWin";
constexpr char kReportsInterface[] = "io.pestrel.Pestrel.KWinReports";
// KWin's window ids are UUIDs in braces; anything much longer is not one.
constexpr int kMaxIdBytes = 128;
// Calls to KWin at start and quit: it answers in milliseconds unless it hangs.
constexpr int kCallTimeoutMs = 3000;

std::optional<QString> stringArgument(const QVariant& value) {
    if (value.metaType().id() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// The pid as whichever number type the script's engine sent it as.
std::optional<std::int32_t> pidArgument(const QVariant& value) {
    double number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: number = value.toDouble(); break;
    default: return std::nullopt;
    }
    if (number != static_cast<double>(static_cast<std::int64_t>(number)) || number < 0 ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

bool validId(const QString& id) {
    return id.toUtf8().size() <= kMaxIdBytes;
}

// Receives the script's calls on the bus's thread and hands each to `deliver` on the backend's thread.
class ReportObject final : public QDBusVirtualObject {
public:
    explicit ReportObject(std::function<void(const QDBusMessage&)> deliver) : deliver_(std::move(deliver)) {}
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"io.pestrel.Pestrel.KWinReports\">"
            "<method name=\"reset\"/><method name=\"listed\"/>"
            "<method name=\"window\"><arg name=\"id\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"resourceClass\" type=\"s\" direction=\"in\"/><arg name=\"caption\" type=\"s\" "
            "direction=\"in\"/><arg name=\"pid\" type=\"i\" direction=\"in\"/><arg name=\"desktopFile\" type=\"s\" "
            "direction=\"in\"/><arg name=\"parent\" type=\"s\" direction=\"in\"/><arg name=\"minimized\" type=\"b\" "
            "direction=\"in\"/></method>"
            "<method name=\"closed\"><arg name=\"id\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"activated\"><arg name=\"id\" type=\"s\" direction=\"in\"/></method>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        QMetaObject::invokeMethod(
            this, [deliver = deliver_, message] { deliver(message); }, Qt::QueuedConnection);
        return true;
    }

private:
    std::function<void(const QDBusMessage&)> deliver_;
};

class KWinWindowSystem final : public WindowSystem {
public:
    explicit KWinWindowSystem(KWinOptions options);
    ~KWinWindowSystem() override;

    bool start(std::string& why);

    std::optional<FrontWindow> frontmostWindow() override;
    void setFrontmostListener(std::function<void()> listener) override { announcer_.setListener(std::move(listener)); }
    bool announcesFrontmostChanges() const override { return true; }  // the script reports every activation
    std::vector<WindowEntry> onScreenWindows() override;
    std::vector<RunningApplication> runningApplications() override;

    // Captions come with the reports: nothing to ask for.
    bool canReadTitles() override { return true; }
    bool requestTitleAccess() override { return true; }
    // See the header: no window pictures for ordinary programs, and nothing to ask for.
    bool canCaptureWindows() override { return false; }
    bool requestCaptureAccess() override { return false; }
    bool canRequestCaptureAccess() override { return false; }
    std::optional<QImage> captureWindow(std::uint32_t) override { return std::nullopt; }
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t windowId) override { return owners_.pid(windowId); }
    std::optional<QImage> applicationIcon(std::int32_t pid) override { return owners_.applicationIcon(pid, apps_); }
    std::optional<QImage> windowIcon(std::uint32_t windowId) override { return owners_.windowIcon(windowId, apps_); }

private:
    struct Window {
        std::uint32_t windowId = 0;
        std::string resourceClass;
        std::string caption;
        std::string desktopFile;
        std::string parent;
        std::int32_t pid = 0;
        bool minimized = false;
        std::uint64_t activatedAt = 0;
    };
    void handle(const QDBusMessage& message);
    bool apply(const QDBusMessage& message);
    void lose(const char* why);
    void announce();
    QDBusMessage callKWin(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {});
    void unloadScript();
    bool scriptLoaded();
    void forget(const std::string& id);
    // Windows in listing order: the most recently activated first, then the newest.
    std::vector<WindowFacts> listing() const;

    KWinOptions options_;
    QDBusConnection bus_;
    CompositorLink kwin_;
    bool exported_ = false;
    bool loaded_ = false;
    bool listed_ = false;
    bool lost_ = false;
    std::unique_ptr<ReportObject> reports_;
    std::unique_ptr<QTemporaryFile> scriptFile_;
    std::unique_ptr<QObject> context_;
    FrontmostAnnouncer announcer_;
    bool refusalLogged_ = false;

    std::unordered_map<std::string, Window> windows_;
    std::string active_;  // the id KWin last reported active, even before the window's own report
    WindowIdAllocator idAllocator_;
    std::uint64_t activations_ = 0;

    AppDirectory apps_;
    WindowOwners owners_;  // application ids are the desktop file name, else the resource class
};

KWinWindowSystem::KWinWindowSystem(KWinOptions options)
    : options_(std::move(options)),
      bus_(QDBusConnection::sessionBus()),
      kwin_(bus_),
      apps_(options_.dataDirs, options_.iconDirs, options_.iconTheme) {
    context_ = std::make_unique<QObject>();
}

KWinWindowSystem::~KWinWindowSystem() {
    kwin_.stopWatching();
    if (exported_) bus_.unregisterObject(QString::fromLatin1(kReportsPath));
    if (loaded_ && !lost_) unloadScript();
    context_.reset();
}

QDBusMessage KWinWindowSystem::callKWin(const QString& path, const QString& interface, const QString& method,
                                        const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kKWinService), path, interface, method);
    call.setArguments(arguments);
    return bus_.call(call, QDBus::Block, kCallTimeoutMs);
}

bool KWinWindowSystem::scriptLoaded() {
    const QDBusMessage reply = callKWin(QString::fromLatin1(kScriptingPath), QString::fromLatin1(kScriptingInterface),
                                        QStringLiteral("isScriptLoaded"), {QString::fromLatin1(kKWinScriptName)});
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

void KWinWindowSystem::unloadScript() {
    callKWin(QString::fromLatin1(kScriptingPath), QString::fromLatin1(kScriptingInterface),
             QStringLiteral("unloadScript"), {QString::fromLatin1(kKWinScriptName)});
}

bool KWinWindowSystem::start(std::string& why) {
    // The script calls Pestrel by its name.
    if (!kwin_.open(kKWinService, "KWin", why)) return false;

    QPointer<QObject> context = context_.get();
    reports_ = std::make_unique<ReportObject>([this, context](const QDBusMessage& message) {
        if (context) handle(message);
    });
    reports_->moveToThread(context_->thread());
    if (!bus_.registerVirtualObject(QString::fromLatin1(kReportsPath), reports_.get())) {
        why = "cannot export the report object";
        return false;
    }
    exported_ = true;

    kwin_.watch(context_.get(), [this] { lose("KWin left the session bus"); });

    // Only the owner of Pestrel's name runs the script, so one found under its plugin name is left by a Pestrel
    // that ended without unloading it.
    if (scriptLoaded()) {
        qInfo("kwin window system: unloading a window script left by an earlier Pestrel");
        unloadScript();
        // KWin lets go of an unloaded script on its next turn; the name is free only then.
        QElapsedTimer clock;
        clock.start();
        while (scriptLoaded() && clock.elapsed() < kCallTimeoutMs) QThread::msleep(20);
    }

    scriptFile_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pestrel-kwin-XXXXXX.js"));
    if (!scriptFile_->open() || scriptFile_->write(kWindowReportsScript) < 0 || !scriptFile_->flush()) {
        why = "cannot write the window script to " + QDir::tempPath().toStdString();
        return false;
    }
    const QDBusMessage load =
        callKWin(QString::fromLatin1(kScriptingPath), QString::fromLatin1(kScriptingInterface),
                 QStringLiteral("loadScript"), {scriptFile_->fileName(), QString::fromLatin1(kKWinScriptName)});
    if (load.type() != QDBusMessage::ReplyMessage || load.arguments().isEmpty()) {
        why = "KWin refused the window script: " + load.errorMessage().toStdString();
        return false;
    }
    const int id = load.arguments().first().toInt();
    if (id < 0) {
        why = "KWin refused the window script (it has one under the same name)";
        return false;
    }
    loaded_ = true;
    // Unloaded on quit while the bus is still there, whoever still holds this backend then.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, context_.get(), [this] {
        if (loaded_ && !lost_) unloadScript();
        loaded_ = false;
    });
    // Plasma 6 puts a loaded script at /Scripting/Script<id>, 5.27 at /<id>.
    bool ran = false;
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        if (callKWin(path, QString::fromLatin1(kScriptInterface), QStringLiteral("run")).type() ==
            QDBusMessage::ReplyMessage) {
            ran = true;
            break;
        }
    }
    if (!ran) {
        why = "KWin did not run the window script";
        return false;
    }

    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    timeout.start(options_.answerTimeout);
    while (!listed_ && !lost_ && timeout.isActive()) wait.processEvents(QEventLoop::WaitForMoreEvents);
    if (!listed_) {
        why = "the window script did not report";
        return false;
    }
    why = "KWin window script (" + std::to_string(windows_.size()) + " windows)";
    return true;
}

void KWinWindowSystem::handle(const QDBusMessage& message) {
    // Only KWin speaks for KWin's windows.
    if (message.service().isEmpty() || message.service() != kwin_.owner() || lost_) {
        if (!message.isReplyRequired()) return;
        bus_.send(
            message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin reports windows to Pestrel")));
        return;
    }
    if (message.interface() != QLatin1String(kReportsInterface) || !apply(message)) {
        if (!refusalLogged_) {
            refusalLogged_ = true;
            qWarning("kwin window system: ignoring a malformed report (%s)", qPrintable(message.member()));
        }
        if (message.isReplyRequired()) {
            bus_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Malformed window report")));
        }
        return;
    }
    if (message.isReplyRequired()) bus_.send(message.createReply());
}

bool KWinWindowSystem::apply(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    const QString member = message.member();
    if (member == QLatin1String("reset") && args.isEmpty()) {
        const bool hadActive = !active_.empty();
        windows_.clear();
        active_.clear();
        owners_.clear();
        if (hadActive) announce();
        return true;
    }
    if (member == QLatin1String("listed") && args.isEmpty()) {
        listed_ = true;
        return true;
    }
    if (member == QLatin1String("window") && args.size() == 7) {
        const auto id = stringArgument(args[0]);
        const auto resourceClass = stringArgument(args[1]);
        const auto caption = stringArgument(args[2]);
        const auto pid = pidArgument(args[3]);
        const auto desktopFile = stringArgument(args[4]);
        const auto parent = stringArgument(args[5]);
        const bool minimized = args[6].metaType().id() == QMetaType::Bool && args[6].toBool();
        if (!id || id->isEmpty() || !validId(*id) || !resourceClass || !caption || !pid || !desktopFile || !parent ||
            !validId(*parent) || args[6].metaType().id() != QMetaType::Bool) {
            return false;
        }
        const std::string key = id->toStdString();
        auto it = windows_.find(key);
        const bool isNew = it == windows_.end();
        if (isNew) {
            if (windows_.size() >= kMaxWindows) return false;
            it = windows_.emplace(key, Window{}).first;
            it->second.windowId = idAllocator_.next([this](std::uint32_t candidate) {
                return std::any_of(windows_.begin(), windows_.end(),
                                   [candidate](const auto& entry) { return entry.second.windowId == candidate; });
            });
        }
        Window& window = it->second;
        const std::string oldClass = window.resourceClass;
        const std::string oldParent = window.parent;
        window.resourceClass = reportedText(*resourceClass);
        window.caption = reportedText(*caption);
        window.desktopFile = reportedText(*desktopFile);
        window.parent = parent->toStdString() == key ? std::string() : parent->toStdString();
        window.pid = *pid;
        window.minimized = minimized;
        owners_.set(window.windowId,
                    {window.pid, window.desktopFile.empty() ? window.resourceClass : window.desktopFile});
        // An activation can come before the window's first report.
        if (key == active_ && (isNew || window.resourceClass != oldClass || window.parent != oldParent)) {
            if (isNew) window.activatedAt = ++activations_;
            announce();
        }
        return true;
    }
    if (member == QLatin1String("closed") && args.size() == 1) {
        const auto id = stringArgument(args[0]);
        if (!id || !validId(*id)) return false;
        forget(id->toStdString());
        return true;
    }
    if (member == QLatin1String("activated") && args.size() == 1) {
        const auto id = stringArgument(args[0]);
        if (!id || !validId(*id)) return false;
        // The id is kept even for a window not reported yet; one never reported (a panel, the desktop) in front
        // is no application window in front.
        const std::string key = id->toStdString();
        const auto it = windows_.find(key);
        if (it != windows_.end()) it->second.activatedAt = ++activations_;
        if (key != active_) {
            active_ = key;
            announce();
        }
        return true;
    }
    return false;
}

void KWinWindowSystem::forget(const std::string& id) {
    const auto it = windows_.find(id);
    if (it == windows_.end()) return;
    owners_.erase(it->second.windowId);
    windows_.erase(it);
    for (auto& [key, window] : windows_) {
        if (window.parent == id) window.parent.clear();
    }
    if (active_ == id) {
        active_.clear();
        announce();
    }
}

void KWinWindowSystem::lose(const char* why) {
    if (lost_) return;
    lost_ = true;
    qWarning("kwin window system: %s; no windows are watched from now on", why);
    windows_.clear();
    active_.clear();
    owners_.clear();
    setWatchesSession(false);
    announce();
}

void KWinWindowSystem::announce() {
    announcer_.announce(context_.get());
}

std::optional<FrontWindow> KWinWindowSystem::frontmostWindow() {
    const auto it = windows_.find(active_);
    if (it == windows_.end()) return std::nullopt;
    // A dialog counts as the window it belongs to.
    const Window* front = rootOf(&it->second, [this](const Window& window) -> const Window* {
        const auto parent = window.parent.empty() ? windows_.end() : windows_.find(window.parent);
        return parent != windows_.end() ? &parent->second : nullptr;
    });
    FrontWindow result{front->windowId, std::nullopt, std::nullopt};
    if (front->pid > 0) result.pid = front->pid;
    if (!front->resourceClass.empty()) result.appId = front->resourceClass;
    return result;
}

std::vector<WindowFacts> KWinWindowSystem::listing() const {
    std::vector<const Window*> list;
    list.reserve(windows_.size());
    for (const auto& [key, window] : windows_) list.push_back(&window);
    sortByActivation(list);
    std::vector<WindowFacts> facts;
    facts.reserve(list.size());
    for (const Window* window : list) {
        // The application id is the resource class; the desktop file only finds a name. A dialog is part of its main
        // window, and a minimised window is not on screen.
        WindowFacts& fact = facts.emplace_back();
        fact.windowId = window->windowId;
        fact.pid = window->pid;
        if (!window->resourceClass.empty()) fact.appId = window->resourceClass;
        fact.title = window->caption;
        fact.desktopFile = window->desktopFile;
        fact.onScreen = window->parent.empty() && !window->minimized;
    }
    return facts;
}

std::vector<WindowEntry> KWinWindowSystem::onScreenWindows() {
    return onScreenEntries(listing(), apps_);
}

std::vector<RunningApplication> KWinWindowSystem::runningApplications() {
    return runningApplicationList(listing(), ApplicationKey::process, apps_);
}

}  // namespace

std::unique_ptr<WindowSystem> createKWinWindowSystem(KWinOptions options, std::string* why) {
    return openLinkedBackend<KWinWindowSystem>(std::move(options), why);
}

}  // namespace pestrel
