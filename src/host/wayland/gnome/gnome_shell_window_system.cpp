#include "host/wayland/gnome/gnome_shell_window_system.h"

#include "host/frontmost_announcer.h"
#include "host/wayland/common/app_directory.h"
#include "host/wayland/common/compositor_link.h"
#include "host/wayland/common/window_listing.h"
#include "host/wayland/common/window_owners.h"
#include "host/wayland/common/window_table.h"
#include "host/wayland/gnome/shell_answers.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace pestrel {

namespace {

constexpr char kShellService[] = "org.gnome.Shell";
constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kExtensionsInterface[] = "org.gnome.Shell.Extensions";
constexpr char kWatchPath[] = "/io/pestrel/Pestrel/WindowWatch";
constexpr char kWatchInterface[] = "io.pestrel.Pestrel.WindowWatch";
// The Shell's extension states (js/misc/extensionUtils.js).
constexpr int kStateEnabled = 1;
constexpr int kStateDisabled = 2;
constexpr int kStateInitialized = 6;

class GnomeShellWindowSystem;

// The focused window's answer and signal: with its title, or without from an extension the Shell loaded before an
// update of Pestrel (it runs until the next log-in).
bool isFocusSignature(const QString& signature) {
    return signature == QLatin1String("tss") || signature == QLatin1String("ts");
}

// Receives the extension's focus-changed signal (sent also when the focused window's title changes).
class SignalReceiver final : public QObject {
    Q_OBJECT
public:
    explicit SignalReceiver(GnomeShellWindowSystem* owner) : owner_(owner) {}
public slots:
    void focusChanged(const QDBusMessage& message);

private:
    GnomeShellWindowSystem* owner_;
};

class GnomeShellWindowSystem final : public WindowSystem {
public:
    explicit GnomeShellWindowSystem(GnomeShellOptions options);
    ~GnomeShellWindowSystem() override;

    bool start(std::string& why);
    void onFocusChanged(const QDBusMessage& message);

    std::optional<FrontWindow> frontmostWindow() override;
    void setFrontmostListener(std::function<void()> listener) override { announcer_.setListener(std::move(listener)); }
    // The extension signals every focus change and every new title of the focused window.
    bool announcesFrontmostChanges() const override { return true; }
    std::vector<WindowEntry> onScreenWindows() override;
    std::vector<RunningApplication> runningApplications() override;

    // Titles come with the list: nothing to ask for.
    bool canReadTitles() override { return true; }
    bool requestTitleAccess() override { return true; }
    // The extension captures windows for Pestrel: nothing to ask for.
    bool canCaptureWindows() override { return watchesSession(); }
    bool requestCaptureAccess() override { return watchesSession(); }
    bool canRequestCaptureAccess() override { return false; }
    std::optional<QImage> captureWindow(std::uint32_t windowId) override;
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t windowId) override { return owners_.pid(windowId); }
    std::optional<QImage> applicationIcon(std::int32_t pid) override { return owners_.applicationIcon(pid, apps_); }
    std::optional<QImage> windowIcon(std::uint32_t windowId) override { return owners_.windowIcon(windowId, apps_); }

    WatchingSetup watchingSetup() override { return setup_; }
    WatchingSetup turnOnWatching() override;

private:
    QDBusMessage callWatch(const QString& method, const QVariantList& arguments = {});
    // Asks the extension for the focused window; false when it does not answer.
    bool readFocus();
    // The focused window from the Shell window id, application id and title that the extension's answer and its
    // signal both carry; announced when it changed.
    void takeFocus(const QDBusMessage& message);
    // Where the extension stands when it does not answer, as the user can act on it.
    WatchingSetup probeSetup();
    static bool extensionInstalled();
    std::optional<std::vector<ShellWindow>> listWindows();
    std::uint32_t windowIdOf(std::uint64_t shellId);
    void lose(const char* why);
    void announce();
    // The listed windows, in the Shell's order; none when it does not answer.
    std::vector<WindowFacts> listing();

    GnomeShellOptions options_;
    QDBusConnection bus_;
    CompositorLink shell_;
    bool lost_ = false;
    WatchingSetup setup_;
    std::unique_ptr<SignalReceiver> receiver_;
    std::unique_ptr<QObject> context_;
    FrontmostAnnouncer announcer_;
    std::optional<FrontWindow> front_;

    AppDirectory apps_;
    // The Shell's window ids <-> ours, guarded by idsMutex_: pictures are taken on other threads.
    std::mutex idsMutex_;
    ShellWindowIds ids_;
    WindowOwners owners_;
};

void SignalReceiver::focusChanged(const QDBusMessage& message) {
    owner_->onFocusChanged(message);
}

GnomeShellWindowSystem::GnomeShellWindowSystem(GnomeShellOptions options)
    : options_(std::move(options)),
      bus_(QDBusConnection::sessionBus()),
      shell_(bus_),
      apps_(options_.dataDirs, options_.iconDirs, options_.iconTheme) {
    context_ = std::make_unique<QObject>();
}

GnomeShellWindowSystem::~GnomeShellWindowSystem() {
    shell_.stopWatching();
    if (receiver_) {
        bus_.disconnect(shell_.owner(), QString::fromLatin1(kWatchPath), QString::fromLatin1(kWatchInterface),
                        QStringLiteral("FocusChanged"), receiver_.get(), SLOT(focusChanged(QDBusMessage)));
    }
    context_.reset();
}

QDBusMessage GnomeShellWindowSystem::callWatch(const QString& method, const QVariantList& arguments) {
    // Addressed to the Shell's connection itself, so no other program can answer in its place.
    QDBusMessage call = QDBusMessage::createMethodCall(shell_.owner(), QString::fromLatin1(kWatchPath),
                                                       QString::fromLatin1(kWatchInterface), method);
    call.setArguments(arguments);
    return bus_.call(call, QDBus::Block, static_cast<int>(options_.answerTimeout.count()));
}

bool GnomeShellWindowSystem::start(std::string& why) {
    // The extension answers this program, whatever connection owns Pestrel's name.
    if (!shell_.open(kShellService, "GNOME Shell", why)) return false;

    receiver_ = std::make_unique<SignalReceiver>(this);
    // The signal comes from the Shell's connection: subscribing by its unique name leaves out everyone else.
    bus_.connect(shell_.owner(), QString::fromLatin1(kWatchPath), QString::fromLatin1(kWatchInterface),
                 QStringLiteral("FocusChanged"), receiver_.get(), SLOT(focusChanged(QDBusMessage)));
    shell_.watch(context_.get(), [this] { lose("GNOME Shell left the session bus"); });

    if (readFocus()) {
        why = std::string("GNOME Shell extension ") + kGnomeExtensionUuid;
        return true;
    }
    setup_ = probeSetup();
    setWatchesSession(false);
    why = "GNOME Shell without its window extension: " + setup_.message;
    return true;
}

bool GnomeShellWindowSystem::readFocus() {
    const QDBusMessage reply = callWatch(QStringLiteral("FocusedWindow"));
    if (reply.type() != QDBusMessage::ReplyMessage || !isFocusSignature(reply.signature())) return false;
    takeFocus(reply);
    return true;
}

void GnomeShellWindowSystem::takeFocus(const QDBusMessage& message) {
    const auto focus = shellFocusFrom(message.arguments());
    if (!focus) return;
    std::optional<FrontWindow> front;
    if (focus->shellId != 0)
        front = FrontWindow{windowIdOf(focus->shellId), std::nullopt,
                            focus->appId.empty() ? std::nullopt : std::optional(focus->appId), focus->title};
    if (front != front_) {
        front_ = front;
        announce();
    }
}

bool GnomeShellWindowSystem::extensionInstalled() {
    // Where the Shell looks: the user's data folder, then the system's.
    QStringList roots{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    roots += QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& root : roots) {
        if (QFileInfo::exists(root + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(kGnomeExtensionUuid) +
                              QStringLiteral("/metadata.json"))) {
            return true;
        }
    }
    return false;
}

WatchingSetup GnomeShellWindowSystem::probeSetup() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(shell_.owner(), QString::fromLatin1(kShellPath),
                                       QString::fromLatin1(kExtensionsInterface), QStringLiteral("GetExtensionInfo"));
    call.setArguments({QString::fromLatin1(kGnomeExtensionUuid)});
    const QDBusMessage reply = bus_.call(call, QDBus::Block, static_cast<int>(options_.answerTimeout.count()));
    QVariantMap info;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        argument >> info;
    }
    WatchingSetup setup;
    if (info.isEmpty() && !extensionInstalled()) {
        setup.message =
            QCoreApplication::translate("GnomeShellWindowSystem", "Pestrel's GNOME Shell extension is not installed")
                .toStdString();
        return setup;
    }
    if (info.isEmpty()) {
        // Not known to the running Shell: installed since it started; it looks again at the next log-in.
        setup.step = WatchingSetup::Step::logOut;
        setup.message =
            QCoreApplication::translate("GnomeShellWindowSystem",
                                        "Log out and back in to turn on window watching (Pestrel's GNOME Shell "
                                        "extension is new to this session)")
                .toStdString();
        return setup;
    }
    const int state = info.value(QStringLiteral("state")).toInt();
    if (state == kStateDisabled || state == kStateInitialized) {
        setup.step = WatchingSetup::Step::turnOn;
        setup.message = QCoreApplication::translate("GnomeShellWindowSystem", "Pestrel's GNOME Shell extension is off")
                            .toStdString();
    } else if (state == kStateEnabled) {
        setup.step = WatchingSetup::Step::logOut;
        setup.message = QCoreApplication::translate("GnomeShellWindowSystem",
                                                    "Log out and back in to finish turning on window watching")
                            .toStdString();
    } else {
        setup.step = WatchingSetup::Step::none;
        //: %1 is the extension's state as GNOME Shell reports it, a number.
        setup.message =
            QCoreApplication::translate("GnomeShellWindowSystem",
                                        "Pestrel's GNOME Shell extension does not run in this GNOME Shell (state %1)")
                .arg(state)
                .toStdString();
    }
    return setup;
}

WatchingSetup GnomeShellWindowSystem::turnOnWatching() {
    if (watchesSession() || lost_ || setup_.step != WatchingSetup::Step::turnOn) return setup_;
    // An argument list, never a shell.
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(options_.extensionsTool.isEmpty() ? QStringLiteral("gnome-extensions") : options_.extensionsTool,
               {QStringLiteral("enable"), QString::fromLatin1(kGnomeExtensionUuid)});
    const bool ran = tool.waitForFinished(static_cast<int>(options_.answerTimeout.count())) &&
                     tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!ran) {
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(1000);
        }
        setup_.message =
            QCoreApplication::translate("GnomeShellWindowSystem",
                                        "gnome-extensions could not turn on Pestrel's GNOME Shell extension")
                .toStdString();
        return setup_;
    }
    // The Shell starts an enabled extension at once; give it a moment to export its object.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (readFocus()) {
            setup_ = {};
            setWatchesSession(true);
            announce();
            return setup_;
        }
        QThread::msleep(100);
    }
    setup_ = probeSetup();
    return setup_;
}

void GnomeShellWindowSystem::onFocusChanged(const QDBusMessage& message) {
    if (lost_ || message.service() != shell_.owner() || !isFocusSignature(message.signature())) return;
    if (!watchesSession()) {
        // The extension came up on its own (turned on elsewhere): watching from now on.
        setup_ = {};
        setWatchesSession(true);
    }
    takeFocus(message);
}

std::uint32_t GnomeShellWindowSystem::windowIdOf(std::uint64_t shellId) {
    std::lock_guard lock(idsMutex_);
    return ids_.windowIdOf(shellId);
}

std::optional<std::vector<ShellWindow>> GnomeShellWindowSystem::listWindows() {
    if (lost_ || !watchesSession()) return std::nullopt;
    const QDBusMessage reply = callWatch(QStringLiteral("ListWindows"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(tsssib)")) {
        return std::nullopt;
    }
    ShellWindowList list;
    const QDBusArgument rows = reply.arguments().first().value<QDBusArgument>();
    rows.beginArray();
    bool more = true;
    while (more && !rows.atEnd()) {
        QString appId, title, appName;
        qulonglong shellId = 0;
        qint32 pid = 0;
        bool minimized = false;
        rows.beginStructure();
        rows >> shellId >> appId >> title >> appName >> pid >> minimized;
        rows.endStructure();
        more = list.add(shellId, appId, title, appName, pid, minimized);
    }
    rows.endArray();
    std::vector<ShellWindow> windows = list.take();

    // Windows that are gone lose their ids; the others keep them, and so does the focused window while a list
    // misses it.
    std::lock_guard lock(idsMutex_);
    std::optional<std::uint32_t> keep;
    if (front_) keep = static_cast<std::uint32_t>(front_->windowId);
    ids_.replace(windows, keep);
    std::unordered_map<std::uint32_t, WindowOwners::Owner> owners;
    for (const ShellWindow& window : windows) owners[ids_.windowIdOf(window.shellId)] = {window.pid, window.appId};
    if (keep && ids_.shellIdOf(*keep) && !owners.count(*keep)) {
        if (const auto owner = owners_.find(*keep)) owners[*keep] = *owner;
    }
    owners_.replace(std::move(owners));
    return windows;
}

void GnomeShellWindowSystem::lose(const char* why) {
    if (lost_) return;
    lost_ = true;
    qWarning("gnome shell window system: %s; no windows are watched from now on", why);
    front_.reset();
    {
        std::lock_guard lock(idsMutex_);
        ids_.clear();
        owners_.clear();
    }
    setup_ = {};
    setWatchesSession(false);
    announce();
}

void GnomeShellWindowSystem::announce() {
    announcer_.announce(context_.get());
}

std::optional<FrontWindow> GnomeShellWindowSystem::frontmostWindow() {
    if (lost_ || !watchesSession()) return std::nullopt;
    return front_;
}

std::vector<WindowFacts> GnomeShellWindowSystem::listing() {
    std::vector<WindowFacts> facts;
    const auto windows = listWindows();
    if (!windows) return facts;
    facts.reserve(windows->size());
    for (const ShellWindow& window : *windows) {
        // The Shell names the application itself. It lists no dialogs apart, and a minimised window is not on screen.
        WindowFacts& fact = facts.emplace_back();
        fact.windowId = windowIdOf(window.shellId);
        fact.pid = window.pid;
        if (!window.appId.empty()) fact.appId = window.appId;
        fact.title = window.title;
        fact.appName = window.appName;
        fact.onScreen = !window.minimized;
    }
    return facts;
}

std::vector<WindowEntry> GnomeShellWindowSystem::onScreenWindows() {
    return onScreenEntries(listing(), apps_);
}

std::vector<RunningApplication> GnomeShellWindowSystem::runningApplications() {
    return runningApplicationList(listing(), ApplicationKey::process, apps_);
}

std::optional<QImage> GnomeShellWindowSystem::captureWindow(std::uint32_t windowId) {
    std::optional<std::uint64_t> shellId;
    {
        std::lock_guard lock(idsMutex_);
        shellId = ids_.shellIdOf(windowId);
    }
    if (!shellId || lost_ || !watchesSession()) return std::nullopt;
    const QDBusMessage reply =
        callWatch(QStringLiteral("Thumbnail"), {QVariant::fromValue(static_cast<qulonglong>(*shellId))});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("ay")) return std::nullopt;
    return shellThumbnailFrom(reply.arguments());
}

}  // namespace

std::unique_ptr<WindowSystem> createGnomeShellWindowSystem(GnomeShellOptions options, std::string* why) {
    return openLinkedBackend<GnomeShellWindowSystem>(std::move(options), why);
}

}  // namespace pestrel

#include "gnome_shell_window_system.moc"
