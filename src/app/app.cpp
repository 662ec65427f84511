#include "app.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "audio/audio_player.h"
#include "audio/audio_service.h"
#include "store/local_store.h"
#include "store/timer_prefs.h"
#include "toolkit/core/clock.h"
#include "toolkit/core/continuation.h"
#include "toolkit/widgets/app_view.h"
#include "toolkit/widgets/navigator.h"
#include "ui/fonts.h"
#include "ui/startup_notice.h"
#include "ui/theme.h"
#include "ui/timer_screen.h"

namespace pestrel {

namespace {

// The dark theme: a colour scheme derived from the amber seed over the app's background.
void applyTheme() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, PRTheme::background);
    p.setColor(QPalette::Base, PRTheme::surface);
    p.setColor(QPalette::AlternateBase, PRTheme::surfaceRaised);
    p.setColor(QPalette::WindowText, PRTheme::textPrimary);
    p.setColor(QPalette::Text, PRTheme::textPrimary);
    p.setColor(QPalette::PlaceholderText, PRTheme::textMuted);
    p.setColor(QPalette::Button, PRTheme::surfaceRaised);
    p.setColor(QPalette::ButtonText, PRTheme::textPrimary);
    p.setColor(QPalette::BrightText, PRTheme::accent);
    p.setColor(QPalette::Highlight, PRTheme::accent);
    p.setColor(QPalette::HighlightedText, PRTheme::onAccent);
    p.setColor(QPalette::Link, PRTheme::accent);
    p.setColor(QPalette::ToolTipBase, PRTheme::surfaceRaised);
    p.setColor(QPalette::ToolTipText, PRTheme::textPrimary);
    p.setColor(QPalette::Light, PRTheme::outline);
    p.setColor(QPalette::Midlight, PRTheme::outline);
    p.setColor(QPalette::Mid, PRTheme::outline);
    p.setColor(QPalette::Dark, PRTheme::background);
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, PRTheme::textMuted);
    }
    QApplication::setPalette(p);
    qApp->setStyleSheet(PRTheme::styleSheet());
}

// The root: the navigation stack whose home is the timer screen. It owns the run's one store and one audio
// service, which live as long as the app.
class PestrelApp final : public QWidget {
public:
    PestrelApp(std::unique_ptr<LocalStore> store, std::unique_ptr<AudioService> audio, TimerScreenArgs args,
               BinaryMessenger* messenger, const QString& notice)
        : store_(std::move(store)), audio_(std::move(audio)) {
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
        TimerScreenEnvironment environment;
        environment.messenger = messenger;
        navigator->setHome(new TimerScreen(std::move(args), environment));
        layout->addWidget(navigator);
    }

private:
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<AudioService> audio_;
};

}  // namespace

void appMain(AppView& view) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    applyTheme();
    registerAppFonts();
    view.setAutoFillBackground(true);

    auto store = std::make_shared<std::unique_ptr<LocalStore>>(std::make_unique<LocalStore>());
    QPointer<AppView> viewRef(&view);
    AudioPlayback* playback = view.audioPlayback();
    BinaryMessenger* messenger = view.messenger();
    onFinished(&view, (*store)->loadSettingsAtStartup(),
               [viewRef, store, playback, messenger](const StartupSettings& startup) {
                   if (!viewRef) return;
                   const SettingsDocument& settings = startup.settings;
                   auto audio = std::make_unique<AudioService>(
                       [playback](PlayerRole role) {
                           return role == PlayerRole::tick ? makeLoopingAudioPlayer(playback)
                                                           : makeAudioPlayer(playback);
                       },
                       systemClock());
                   audio->setLevels(settings.volumes);
                   TimerScreenArgs args;
                   args.savedTimers = settings.savedTimers;
                   args.savedStream = settings.savedStream;
                   args.idleFocusSeconds = settings.idleFocusSeconds;
                   args.idleRestSeconds = settings.idleRestSeconds;
                   args.idleWindows = settings.idleWindows;
                   args.thumbnailAccessRequested = settings.thumbnailAccessRequested;
                   viewRef->setRoot(new PestrelApp(std::move(*store), std::move(audio), std::move(args), messenger,
                                                   startupNoticeText(startup)));
               });
}

}  // namespace pestrel
