/*
 * Loads a generated window script into KWin over the session bus and keeps the windows it reports.
 * `start` opens the link to KWin, exports a `ReportObject` at the report path, unloads any script
 * still loaded under the fixed plugin name, writes the script with this connection's unique name
 * filled in, has KWin load and run it, then turns the event loop until the script says it has
 * listed the windows. Each report reaches `handle` on the thread of `context_`, which accepts
 * calls only from KWin's current owner, applies them to `windows_` and announces changes of the
 * front window. Queries answer from `windows_` and `owners_` alone, with no bus calls.
 */
#include "host/wayland/kwin/kwin_window_system.h"

#include "host/frontmost_announcer.h"
#include "host/wayland/common/app_directory.h"
#include "host/wayland/common/compositor_link.h"
#include "host/wayland/common/window_listing.h"
#include "host/wayland/common/window_owners.h"
#include "host/wayland/common/window_table.h"
#include "host/wayland/kwin/kwin_reports.h"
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
#include <unordered_map>

namespace pestrel {

namespace {

constexpr char kKWinService[] = "org.kde.KWin";
constexpr char kScriptingPath[] = "/Scripting";
constexpr char kScriptingInterface[] = "org.kde.kwin.Scripting";
constexpr char kScriptInterface[] = "org.kde.kwin.Script";
constexpr char kReportsPath[] = "/io/pestrel/Pestrel/KWin";
// Calls to KWin at start and quit: it answers in milliseconds unless it hangs.
constexpr int kCallTimeoutMs = 3000;

// A unique connection name as the bus gives them (":1.42"): nothing that could break out of the script's string.
bool isUniqueName(const QString& name) {
    // Example: ":1.42" passes; a quote, space or backslash fails, so the name cannot end the
    // string it is written into.
    if (name.size() < 2 || name.size() > 255 || name.front() != QLatin1Char(':')) return false;
    return std::all_of(name.begin() + 1, name.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
               c == QLatin1Char('-');
    });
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
    // Runs on the bus's thread; the queued call runs in the thread this object was moved to, and
    // returning true claims every call on the path, whose reply `handle` sends later.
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
    void handle(const QDBusMessage& message);
    void lose(const char* why);
    void announce();
    QDBusMessage callKWin(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {});
    void unloadScript();
    bool scriptLoaded();

    // `exported_`, `loaded_` and `lost_` steer the destructor and the quit handler: the path is
    // unregistered only once exported, and the script is unloaded only while loaded and KWin has
    // not left.
    KWinOptions options_;
    QDBusConnection bus_;
    CompositorLink kwin_;
    bool exported_ = false;
    bool loaded_ = false;
    bool lost_ = false;
    std::unique_ptr<ReportObject> reports_;
    std::unique_ptr<QTemporaryFile> scriptFile_;
    // Receiver and guard for everything queued back to the backend: deliveries, the KWin watch,
    // the quit handler and announcements all go through it.
    std::unique_ptr<QObject> context_;
    FrontmostAnnouncer announcer_;
    // Only the first refused report of a backend is logged, so a faulty script cannot flood the
    // log.
    bool refusalLogged_ = false;

    AppDirectory apps_;
    WindowOwners owners_;
    // Declared after `owners_`, so the table it is given exists when `windows_` is built.
    KWinWindows windows_{owners_};
};

KWinWindowSystem::KWinWindowSystem(KWinOptions options)
    : options_(std::move(options)),
      bus_(QDBusConnection::sessionBus()),
      kwin_(bus_),
      apps_(options_.dataDirs, options_.iconDirs, options_.iconTheme) {
    context_ = std::make_unique<QObject>();
}

// The watch stops first, so KWin leaving during teardown calls no `lose` on a half-destroyed
// backend.
KWinWindowSystem::~KWinWindowSystem() {
    kwin_.stopWatching();
    if (exported_) bus_.unregisterObject(QString::fromLatin1(kReportsPath));
    if (loaded_ && !lost_) unloadScript();
    // Reset last: a delivery still queued finds its guard null and does nothing.
    context_.reset();
}

QDBusMessage KWinWindowSystem::callKWin(const QString& path, const QString& interface, const QString& method,
                                        const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kKWinService), path, interface, method);
    call.setArguments(arguments);
    // Blocks up to kCallTimeoutMs; a KWin that does not answer yields an error message, not a wait
    // without end.
    return bus_.call(call, QDBus::Block, kCallTimeoutMs);
}

bool KWinWindowSystem::scriptLoaded() {
    const QDBusMessage reply = callKWin(QString::fromLatin1(kScriptingPath), QString::fromLatin1(kScriptingInterface),
                                        QStringLiteral("isScriptLoaded"), {QString::fromLatin1(kKWinScriptName)});
    // An error or an empty answer counts as no script loaded.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

void KWinWindowSystem::unloadScript() {
    callKWin(QString::fromLatin1(kScriptingPath), QString::fromLatin1(kScriptingInterface),
             QStringLiteral("unloadScript"), {QString::fromLatin1(kKWinScriptName)});
}

// Each failure returns false with the reason in `why`, leaving what was set up so far for the
// destructor to undo.
bool KWinWindowSystem::start(std::string& why) {
    if (!kwin_.open(kKWinService, "KWin", why)) return false;
    // The script reports to this connection alone, by its unique name.
    const QString peer = bus_.baseService();
    if (!isUniqueName(peer)) {
        why = "the session bus gave this connection no unique name";
        return false;
    }

    // A QPointer turns null when `context_` is deleted, so a report queued before that is dropped.
    QPointer<QObject> context = context_.get();
    reports_ = std::make_unique<ReportObject>([this, context](const QDBusMessage& message) {
        if (context) handle(message);
    });
    // Queued calls run in the receiver's thread; moving the object makes `handle` run on the
    // thread that owns `context_`.
    reports_->moveToThread(context_->thread());
    if (!bus_.registerVirtualObject(QString::fromLatin1(kReportsPath), reports_.get())) {
        why = "cannot export the report object";
        return false;
    }
    exported_ = true;

    kwin_.watch(context_.get(), [this] { lose("KWin left the session bus"); });

    // Only a Pestrel loads a script under this plugin name, so one found here is left by a Pestrel that ended
    // without unloading it. It reports to that Pestrel's connection alone, and stops at its next report once it
    // sees the connection gone; unloading it now spares KWin the wait.
    if (scriptLoaded()) {
        qInfo("kwin window system: unloading a window script left by an earlier Pestrel");
        unloadScript();
        // KWin lets go of an unloaded script on its next turn; the name is free only then.
        QElapsedTimer clock;
        clock.start();
        while (scriptLoaded() && clock.elapsed() < kCallTimeoutMs) QThread::msleep(20);
    }

    // Kept as a member: the file lasts as long as the backend, since KWin is given only its name.
    scriptFile_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pestrel-kwin-XXXXXX.js"));
    QByteArray script(kWindowReportsScript);
    // The peer passed `isUniqueName`, so it is plain ASCII and converts to Latin-1 without loss.
    script.replace("@PESTREL_PEER@", peer.toLatin1()).replace("@PESTREL_PLUGIN_NAME@", kKWinScriptName);
    // Flushed so the whole script is on disk before KWin opens the file by name.
    if (!scriptFile_->open() || scriptFile_->write(script) < 0 || !scriptFile_->flush()) {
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
    // A negative script id is KWin's refusal, not a load.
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
    // The first path whose `run` call gets a reply wins; an error on both means the script never
    // ran.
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

    // The single-shot timer quits the loop and goes inactive, which ends the wait; `lost_` ends it
    // early if KWin leaves, and `handle` sets `listed` through deliveries processed here.
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    timeout.start(options_.answerTimeout);
    while (!windows_.listed() && !lost_ && timeout.isActive()) wait.processEvents(QEventLoop::WaitForMoreEvents);
    if (!windows_.listed()) {
        why = "the window script did not report";
        return false;
    }
    // On success `why` is not empty but describes the backend, with the number of windows known at
    // this point.
    why = "KWin window script (" + std::to_string(windows_.size()) + " windows)";
    return true;
}

// The sender must be KWin's current owner as `kwin_` sees it; an empty sender is refused even if
// that owner is empty, and after `lose` every call is refused.
void KWinWindowSystem::handle(const QDBusMessage& message) {
    // Only KWin speaks for KWin's windows.
    if (message.service().isEmpty() || message.service() != kwin_.owner() || lost_) {
        // A call that wants no reply is dropped silently; one that does gets AccessDenied.
        if (!message.isReplyRequired()) return;
        bus_.send(
            message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin reports windows to Pestrel")));
        return;
    }
    const auto report = parseKWinReport(message.interface(), message.member(), message.arguments());
    bool frontChanged = false;
    // Both a call that does not parse and a report `apply` refuses (a window past kMaxWindows)
    // answer InvalidArgs and change nothing.
    if (!report || !windows_.apply(*report, frontChanged)) {
        if (!refusalLogged_) {
            refusalLogged_ = true;
            qWarning("kwin window system: ignoring a malformed report (%s)", qPrintable(message.member()));
        }
        if (message.isReplyRequired()) {
            bus_.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Malformed window report")));
        }
        return;
    }
    // The announcement goes out before the reply, and only when `apply` said the front may have
    // changed.
    if (frontChanged) announce();
    if (message.isReplyRequired()) bus_.send(message.createReply());
}

// Runs at most once: `windows_` is cleared, so `frontmostWindow` gives nothing from now on, and
// the announcement makes listeners read that empty front.
void KWinWindowSystem::lose(const char* why) {
    if (lost_) return;
    lost_ = true;
    qWarning("kwin window system: %s; no windows are watched from now on", why);
    windows_.clear();
    setWatchesSession(false);
    announce();
}

void KWinWindowSystem::announce() {
    announcer_.announce(context_.get());
}

std::optional<FrontWindow> KWinWindowSystem::frontmostWindow() {
    return windows_.frontmost();
}

std::vector<WindowEntry> KWinWindowSystem::onScreenWindows() {
    // Both queries build from the same `listing`, most recently activated windows first.
    return onScreenEntries(windows_.listing(), apps_);
}

std::vector<RunningApplication> KWinWindowSystem::runningApplications() {
    // Applications here are keyed by process, taken from each window's pid.
    return runningApplicationList(windows_.listing(), ApplicationKey::process, apps_);
}

}  // namespace

std::unique_ptr<WindowSystem> createKWinWindowSystem(KWinOptions options, std::string* why) {
    return openLinkedBackend<KWinWindowSystem>(std::move(options), why);
}

}  // namespace pestrel
