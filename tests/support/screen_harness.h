#pragma once

// The session controller on the manual clock, with recording audio players, a real local store in a temporary
// folder (its file operations given by the test, or the real ones) and a real loopback listener as the data-bus
// endpoint.

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/audio_service.h"
#include "store/local_store.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "support/loopback_listener.h"
#include "support/recording_player.h"
#include "toolkit/widgets/modal_dialog.h"
#include "ui/home/session_controller.h"

namespace pestrel::test {

using namespace std::chrono_literals;

inline FocusWindowRef window(const std::string& name, Duration d, FeedbackMode mode = FeedbackMode::taunt) {
    return makeFocusWindow({name, d, mode, {}, {}});
}

// Everything one controller needs, over a fresh data folder.
struct Harness {
    QTemporaryDir dir;
    FakeClock clock;
    CommandLog log;
    LoopbackListener listener;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AudioService> audio;
    QWidget screen;  // what dialogs are shown over
    std::unique_ptr<SessionController> controller;

    explicit Harness(SessionControllerArgs args = {}, std::function<QString()> directory = {},
                     FileOps& ops = systemFileOps()) {
        const QString folder = dir.path();
        store = std::make_unique<LocalStore>(
            directory ? directory : [folder] { return folder; }, ops);
        audio = std::make_unique<AudioService>(makeRecordingPlayers(log), clock, PhraseRandomizers(3));
        args.store = store.get();
        args.audio = audio.get();
        SessionControllerEnvironment env;
        env.clock = &clock;
        env.dataBusEndpoint = listener.url();
        controller = std::make_unique<SessionController>(std::move(args), env);
        controller->attach(&screen);
        controller->activate();
    }

    // Runs the session for `d` of manual time in steps of 200 ms, letting queued audio continuations and
    // events run between them as they would.
    void run(Duration d) {
        const Duration step = std::chrono::milliseconds(200);
        for (Duration t{0}; t < d; t += step) {
            clock.advance(step);
            QCoreApplication::processEvents();
        }
    }

    static ModalDialog* dialog(const QString& title) { return openDialog(title); }
    static void press(ModalDialog* d, const QString& button) { pressDialogButton(d, button); }
    std::vector<SessionRecord> sessions() {
        auto f = store->loadSessions();
        f.waitForFinished();
        return f.result();
    }
};

}  // namespace pestrel::test
