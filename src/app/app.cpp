#include "app.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "audio/audio_player.h"
#include "audio/audio_service.h"
#include "desktop/control_client.h"
#include "desktop/remote_control.h"
#include "desktop/single_instance.h"
#include "language/translations.h"
#include "presence/desktop_presence.h"
#include "presence/do_not_disturb.h"
#include "presence/idle_sources.h"
#include "presence/sleep_watch.h"
#include "store/local_store.h"
#include "store/timer_prefs.h"
#include "toolkit/core/clock.h"
#include "toolkit/core/continuation.h"
#include "toolkit/core/startup_trace.h"
#include "toolkit/widgets/app_view.h"
#include "toolkit/widgets/navigator.h"
#include "ui/home/session_control.h"
#include "ui/home/session_controller.h"
#include "ui/home/startup_notice.h"
#include "ui/home/timer_screen.h"
#include "ui/style/fonts.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

// The dark theme: a colour scheme derived from the amber seed over the app's background.
void applyTheme() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Theme::palette());
    qApp->setStyleSheet(Theme::styleSheet());
}

// The data folder, or nothing when there is none.
QString dataFolder() {
    try {
        return applicationSupportDirectory();
    } catch (const StoreError&) {
        return {};
    }
}

// The root: the navigation stack whose home is the timer screen. It owns the run's one store and one audio
// service, which live as long as the app.
class PestrelApp final : public QWidget {
public:
    PestrelApp(std::unique_ptr<LocalStore> store, std::unique_ptr<AudioService> audio, SessionControllerArgs args,
               BinaryMessenger* messenger, const QString& notice, QWidget* window)
        : store_(std::move(store)), audio_(std::move(audio)), idleSource_(createIdleSource()) {
        setObjectName(QStringLiteral("pestrelApp"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new Navigator(this);
        if (!notice.isEmpty()) {
            // Said once, over the home screen; leaving the home screen puts it away for this run.
            auto* banner = new StartupNotice(notice);
            auto* slot = new QVBoxLayout;
            slot->setContentsMargins(12, 8, 12, 0);
            slot->addWidget(banner);
            layout->addLayout(slot);
            connect(navigator, &Navigator::depthChanged, banner, [banner](int depth) {
                if (depth > 0) banner->hide();
            });
        }
        args.store = store_.get();
        args.audio = audio_.get();
        SessionControllerEnvironment environment;
        environment.messenger = messenger;
        environment.idleSource = idleSource_.get();
        home_ = new TimerScreen(std::move(args), environment);
        navigator->setHome(home_);
        layout->addWidget(navigator);
        presence_ = std::make_unique<DesktopPresence>(home_->controller(), window);
        doNotDisturb_ = std::make_unique<DoNotDisturb>(dataFolder());
        presence_->followDoNotDisturb(doNotDisturb_.get());
        // Found out once the window shows, and at once when a session starts before: a Pestrel killed while
        // holding it has its do-not-disturb put back here.
        QTimer::singleShot(0, doNotDisturb_.get(), &DoNotDisturb::detect);
        sleepWatch_ = std::make_unique<SleepWatch>(home_->controller().session());
    }

    ~PestrelApp() override {
        // The screens go first: the session reads the idle source until it is shut down.
        presence_.reset();
        sleepWatch_.reset();
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }

    TimerScreen* home() const { return home_; }

private:
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<AudioService> audio_;
    std::unique_ptr<IdleSource> idleSource_;
    // Destroyed after the presence: when Pestrel quits, what it held is put back.
    std::unique_ptr<DoNotDisturb> doNotDisturb_;
    std::unique_ptr<DesktopPresence> presence_;
    std::unique_ptr<SleepWatch> sleepWatch_;
    TimerScreen* home_ = nullptr;
};

// The one running Pestrel: the lock, the remote control, and what its command line asked for.
class RunningPestrel final : public AppInstance {
public:
    explicit RunningPestrel(Command request) : launch(std::move(request)) {}
    ~RunningPestrel() override { control.detach(); }

    // Connects the remote control to the home screen once it exists and carries out the launch's command.
    void serve(TimerScreen& home, QWidget* window) {
        target = std::make_unique<SessionControl>(home.controller(), window);
        QObject::connect(&home.controller(), &SessionController::changed, &control,
                         &RemoteControl::statusMayHaveChanged);
        QObject::connect(&home, &QObject::destroyed, &control, [this] {
            control.detach();
            target.reset();
        });
        if (launch.kind == Command::Kind::start) {
            if (const std::optional<QString> refusal = target->start(launch.name)) {
                QTextStream(stderr) << "Pestrel: " << *refusal << '\n';
            }
        }
        control.attach(target.get());
    }

    Command launch;
    RemoteControl control;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<SessionControl> target;
};

}  // namespace

AppInstance::~AppInstance() = default;

void appInstallTranslations() {
    // Once for each application object: a second call would only install the same files twice.
    static QPointer<QCoreApplication> installedInto;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installedInto == app) return;
    installedInto = app;
    installTranslations();
}

std::variant<int, Command> appCommandLine(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    ParsedCommand parsed = parseCommandLine(arguments);
    if (parsed.command && parsed.command->kind == Command::Kind::version) {
        QTextStream(stdout) << "Pestrel " << PESTREL_VERSION << '\n';
        return 0;
    }
    // A launch goes on to the application object main builds; the rest is answered here, in the user's language,
    // which needs an application object to install the translations into.
    if (parsed.command && parsed.command->kind != Command::Kind::help && !needsRunningInstance(parsed.command->kind))
        return *parsed.command;
    QCoreApplication app(argc, argv);
    appInstallTranslations();
    if (!parsed.command) {
        // Read again, now that its message comes out translated.
        parsed = parseCommandLine(arguments);
        QTextStream(stderr) << "Pestrel: " << parsed.error << "\n\n" << usageText();
        return 2;
    }
    const Command& command = *parsed.command;
    if (command.kind == Command::Kind::help) {
        QTextStream(stdout) << usageText();
        return 0;
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runControlCommand(command, QDBusConnection::sessionBus(), out, err);
}

std::variant<int, std::unique_ptr<AppInstance>> appClaimInstance(const Command& launch) {
    // What is said from here on, on the terminal and on the screen, is in the user's language.
    appInstallTranslations();
    auto instance = std::make_unique<RunningPestrel>(launch);
    QString lockPath;
    try {
        lockPath = instanceLockPath(applicationSupportDirectory());
    } catch (const StoreError&) {
        // No data folder: no lock (see claimInstance).
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    InstanceClaim claim = claimInstance(instance->control, bus, lockPath);
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (claim.outcome) {
    case InstanceClaim::Outcome::claimed: instance->lock = std::move(claim.lock); return instance;
    case InstanceClaim::Outcome::handOff: {
        Command forwarded = launch;
        if (forwarded.kind == Command::Kind::launch) forwarded.kind = Command::Kind::show;
        return runControlCommand(forwarded, bus, out, err);
    }
    case InstanceClaim::Outcome::lockedOut: err << "Pestrel: " << claim.message << '\n'; return 1;
    }
    return 1;
}

void appMain(AppView& view, AppInstance& instance) {
    // Dates, numbers and day names follow the user's locale; without one (the C locale) they read as in American
    // English, the texts' own.
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system);
    applyTheme();
    traceStartup("theme applied");
    registerAppFonts();
    traceStartup("fonts registered");
    view.setAutoFillBackground(true);

    auto store = std::make_shared<std::unique_ptr<LocalStore>>(std::make_unique<LocalStore>());
    QPointer<AppView> viewRef(&view);
    AudioPlayback* playback = view.audioPlayback();
    BinaryMessenger* messenger = view.messenger();
    auto* running = static_cast<RunningPestrel*>(&instance);
    onFinished(&view, (*store)->loadSettingsAtStartup(),
               [viewRef, store, playback, messenger, running](const StartupSettings& startup) {
                   traceStartup("settings read");
                   if (!viewRef) return;
                   const SettingsDocument& settings = startup.settings;
                   auto audio = std::make_unique<AudioService>(
                       [playback](PlayerRole role) {
                           return role == PlayerRole::tick ? makeLoopingAudioPlayer(playback)
                                                           : makeAudioPlayer(playback);
                       },
                       systemClock());
                   audio->setLevels(settings.volumes);
                   SessionControllerArgs args;
                   args.savedTimers = settings.savedTimers;
                   args.savedStream = settings.savedStream;
                   args.readyFocusSeconds = settings.readyFocusSeconds;
                   args.readyRestSeconds = settings.readyRestSeconds;
                   args.readyWindows = settings.readyWindows;
                   args.thumbnailAccessRequested = settings.thumbnailAccessRequested;
                   args.notifications = settings.notifications;
                   args.awayAfterSeconds = settings.awayAfterSeconds;
                   args.keepInPanel = settings.keepInPanel;
                   args.offerExtend = settings.offerExtend;
                   args.musicFollowsSegments = settings.musicFollowsSegments;
                   args.doNotDisturb = settings.doNotDisturb;
                   args.pauseOnSuspend = settings.pauseOnSuspend;
                   args.distractions = settings.distractions;
                   auto* root = new PestrelApp(std::move(*store), std::move(audio), std::move(args), messenger,
                                               startupNoticeText(startup), viewRef->window());
                   viewRef->setRoot(root);
                   running->serve(*root->home(), viewRef.data());
                   traceStartup("home screen built");
                   // The first frame the user sees is the first one with the home screen in it.
                   traceFirstEvent(root->home(), QEvent::Paint, "first frame");
               });
}

}  // namespace pestrel
