#include "app.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "audio/audio_player.h"
#include "audio/audio_service.h"
#include "store/local_store.h"
#include "store/timer_prefs.h"
#include "toolkit/app_view.h"
#include "toolkit/clock.h"
#include "toolkit/fonts.h"
#include "toolkit/navigator.h"
#include "ui/theme.h"
#include "ui/timer_screen_view.h"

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
    qApp->setStyleSheet(QStringLiteral(
        "QToolTip { color: #F2F4F7; background: #1E242E; border: 1px solid #2A3140; padding: 4px; }"
        "QMenu { background: #171B22; color: #F2F4F7; border: 1px solid #2A3140; padding: 4px; }"
        "QMenu::item { padding: 6px 18px; border-radius: 6px; }"
        "QMenu::item:selected { background: #1E242E; }"
        "QMenu::item:disabled { color: #6B7686; }"
        "QDialog { background: #0E1116; }"
        "QLineEdit { background: #171B22; color: #F2F4F7; border: 1px solid #2A3140; border-radius: 8px;"
        "  padding: 8px 10px; selection-background-color: #FFB02E; selection-color: #1A1205; }"
        "QLineEdit:focus { border: 2px solid #FFB02E; padding: 7px 9px; }"
        "QToolButton { color: #F2F4F7; border: none; border-radius: 8px; padding: 6px; }"
        "QToolButton:hover { background: #1E242E; }"
        "QToolButton:focus { border: 2px solid #FFB02E; padding: 4px; }"
        "QToolButton:disabled { color: #6B7686; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"
        "QPushButton { color: #F2F4F7; background: #1E242E; border: none; border-radius: 8px; padding: 9px 16px;"
        "  font-weight: 600; }"
        "QPushButton:focus { border: 2px solid #FFB02E; padding: 7px 14px; }"
        "QPushButton[role=\"primary\"] { background: #FFB02E; color: #1A1205; }"
        "QPushButton[role=\"destructive\"] { background: transparent; color: #E5484D; border: 1px solid #E5484D; }"
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; }"
        "QScrollBar::handle:vertical { background: #2A3140; border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
}

// The root: the navigation stack whose home is the timer screen. It owns the run's one store and one audio
// service, which live as long as the app.
class PestrelApp final : public QWidget {
public:
    PestrelApp(std::unique_ptr<LocalStore> store, std::unique_ptr<AudioService> audio, TimerScreenArgs args,
               BinaryMessenger* messenger)
        : store_(std::move(store)), audio_(std::move(audio)) {
        setObjectName(QStringLiteral("pestrelApp"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigator = new Navigator(this);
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
    (*store)->loadSettings().then(&view, [viewRef, store, playback, messenger](const Json& json) {
        if (!viewRef) return;
        const SettingsDocument settings = settingsFromJson(json);
        auto audio = std::make_unique<AudioService>([playback] { return makeAudioPlayer(playback); }, systemClock());
        audio->setMasterVolume(settings.volumes.master);
        audio->setTickVolume(settings.volumes.tick);
        audio->setAlarmVolume(settings.volumes.alarm);
        audio->setVoiceVolume(settings.volumes.voice);
        audio->setSfxVolume(settings.volumes.sfx);
        TimerScreenArgs args;
        args.savedTimers = settings.savedTimers;
        args.savedStream = settings.savedStream;
        args.idleFocusSeconds = settings.idleFocusSeconds;
        args.idleRestSeconds = settings.idleRestSeconds;
        args.idleWindows = settings.idleWindows;
        args.thumbnailAccessRequested = settings.thumbnailAccessRequested;
        viewRef->setRoot(new PestrelApp(std::move(*store), std::move(audio), std::move(args), messenger));
    });
}

}  // namespace pestrel
