#pragma once

// A session controller on the manual clock whose host reports the frontmost window, with the desktop presence
// over it, as the program builds them: the ready row's stream of 90 s focus windows with 30 s rests between them,
// window 7 ("ed") picked. `adjust` changes the start-up arguments before the controller reads them.

#include <QWidget>

#include <functional>
#include <memory>

#include "presence/desktop_presence.h"
#include "support/input_idle.h"
#include "support/screen_harness.h"
#include "support/scripted_host.h"

namespace pestrel::test {

struct PresenceRig {
    QTemporaryDir dir;
    FakeClock clock;
    CommandLog log;
    LoopbackListener listener;
    LocalMessengerPair pair;
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>(pair.host());
    InputIdle idle{clock};
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AudioService> audio;
    QWidget window;
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<DesktopPresence> presence;

    explicit PresenceRig(const std::function<void(SessionControllerArgs&)>& adjust = {}) {
        using namespace std::chrono_literals;
        serveFrontmostWindow(pair.host(), host);
        const QString folder = dir.path();
        store = std::make_unique<LocalStore>([folder] { return folder; });
        audio = std::make_unique<AudioService>(makeRecordingPlayers(log), clock, PhraseRandomizers(3));
        SessionControllerArgs args;
        args.store = store.get();
        args.audio = audio.get();
        args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
        args.readyFocusSeconds = 90;
        args.readyRestSeconds = 30;
        args.readyWindows = 2;
        if (adjust) adjust(args);
        SessionControllerEnvironment env;
        env.clock = &clock;
        env.messenger = &pair.app();
        env.dataBusEndpoint = listener.url();
        env.idleSource = &idle;
        controller = std::make_unique<SessionController>(std::move(args), env);
        controller->attach(&window);
        controller->activate();
        flush();
        controller->monitor().setSelectedWindows({{7, std::string("ed")}});
        controller->onSelectionChanged();
        presence = std::make_unique<DesktopPresence>(*controller, &window);
    }
    // Advances the clock by `d` in steps of 200 ms, handling events after each.
    void run(Duration d) {
        const Duration step = std::chrono::milliseconds(200);
        for (Duration t{0}; t < d; t += step) {
            clock.advance(step);
            QCoreApplication::processEvents();
        }
    }
};

}  // namespace pestrel::test
