// The panel icon as the session drives it, offscreen: its state, tooltip and menu through a stream, and the
// menu's entries doing what the screen's controls do. Set PESTREL_SCREENSHOT_DIR to keep each state's icon.

#include <QAction>
#include <QMenu>
#include <QtTest>

#include "presence/desktop_presence.h"
#include "session/idle_source.h"
#include "support/presence_rig.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// The presence rig, with what these tests read of the panel.
struct Rig : test::PresenceRig {
    void front(std::int64_t id, const char* app, std::optional<std::string> title = std::nullopt) {
        host->sink->success(title ? test::frontmost(id, std::string(app), *title)
                                  : test::frontmost(id, std::string(app)));
        test::flush();
    }
    QAction* entry(const QString& text) {
        for (QAction* a : presence->panel().menu()->actions()) {
            if (a->text() == text) return a;
        }
        return nullptr;
    }
    QString shown() { return presence->panel().toolTip(); }
    PanelState icon() { return presence->panel().state(); }
};

}  // namespace

class TestDesktopPresence : public QObject {
    Q_OBJECT
private slots:
    void panelFollowsTheSession();
    void menuDoesWhatTheControlsDo();
    void eachStateHasItsOwnIcon();
};

void TestDesktopPresence::panelFollowsTheSession() {
    Rig r;
    QCOMPARE(r.icon(), PanelState::ready);
    QCOMPARE(r.shown(), QStringLiteral("Pestrel \u2014 ready"));
    QVERIFY(!r.entry("Pause")->isEnabled());

    r.controller->startSession();
    r.front(7, "ed");
    r.run(4s);
    QCOMPARE(r.icon(), PanelState::focusOnTask);
    QCOMPARE(r.shown(), QStringLiteral("Focus \u2014 01:26 left, on task"));
    QVERIFY(r.entry("Pause")->isEnabled());

    r.front(9, "browser");
    QCOMPARE(r.icon(), PanelState::focusOffTask);
    QCOMPARE(r.shown(), QStringLiteral("Focus \u2014 01:26 left, off task"));

    // A title rule says what decided, and never the title itself.
    r.controller->setDistractions({"YouTube"});
    r.front(7, "org.chromium.Chromium", "Funny cats \u2014 YouTube - Chromium");
    QCOMPARE(r.icon(), PanelState::focusOffTask);
    QCOMPARE(r.shown(), QStringLiteral("Focus \u2014 01:26 left\nOff task: YouTube in Chromium"));
    r.controller->setTaskWords({"cats"});
    r.front(8, "org.gnome.Terminal", "cats.txt");
    QCOMPARE(r.icon(), PanelState::focusOnTask);
    QCOMPARE(r.shown(), QStringLiteral("Focus \u2014 01:26 left\nOn task: title contains 'cats'"));
    r.front(9, "browser");

    r.controller->togglePause();
    QCOMPARE(r.icon(), PanelState::paused);
    QCOMPARE(r.shown(), QStringLiteral("Paused \u2014 Focus, 01:26 left"));
    QVERIFY(r.entry("Resume"));
    r.controller->togglePause();

    r.front(7, "ed");
    r.run(86s);
    QCOMPARE(r.icon(), PanelState::rest);
    QCOMPARE(r.shown(), QStringLiteral("Rest \u2014 00:30 left"));

    // Away during the second focus window (nobody has touched anything since the resume, three minutes ago):
    // the panel says so too.
    r.run(96s);
    QVERIFY(r.controller->session().pausedForAway());
    QCOMPARE(r.icon(), PanelState::paused);
    QCOMPARE(r.shown(), QStringLiteral("Paused \u2014 you were away for 3 min"));
}

void TestDesktopPresence::menuDoesWhatTheControlsDo() {
    Rig r;
    r.controller->startSession();
    r.front(7, "ed");
    r.entry("Pause")->trigger();
    QCOMPARE(r.controller->engineState(), EngineState::paused);
    r.entry("Resume")->trigger();
    QCOMPARE(r.controller->engineState(), EngineState::runningFocus);
    // "+5 min" lengthens the focus window while it runs, and is gone in a rest or when it is not offered.
    const Duration before = r.controller->remaining();
    QVERIFY(r.entry("+5 min")->isVisible());
    r.entry("+5 min")->trigger();
    QCOMPARE(r.controller->remaining(), before + 5min);
    r.controller->setOfferExtend(false);
    QVERIFY(!r.entry("+5 min")->isVisible());
    r.controller->setOfferExtend(true);
    r.entry("Skip")->trigger();
    QCOMPARE(r.controller->segmentKind(), SegmentKind::rest);
    QVERIFY(!r.entry("+5 min")->isVisible());

    // Abort asks first, with the screen's own confirmation; Cancel keeps the session.
    r.entry("Abort")->trigger();
    ModalDialog* confirm = nullptr;
    QTRY_VERIFY((confirm = test::openDialog(QStringLiteral("Abort session?"))));
    test::Harness::press(confirm, QStringLiteral("Cancel"));
    QCOMPARE(r.controller->engineState(), EngineState::runningRest);
    r.entry("Abort")->trigger();
    QTRY_VERIFY((confirm = test::openDialog(QStringLiteral("Abort session?"))));
    test::Harness::press(confirm, QStringLiteral("Abort"));
    QTRY_COMPARE(r.controller->engineState(), EngineState::aborted);
    QVERIFY(!r.entry("Skip")->isEnabled());
}

void TestDesktopPresence::eachStateHasItsOwnIcon() {
    const QByteArray folder = qgetenv("PESTREL_SCREENSHOT_DIR");
    const std::vector<std::pair<PanelState, QString>> states = {{PanelState::ready, "idle"},
                                                                {PanelState::focusOnTask, "on-task"},
                                                                {PanelState::focusOffTask, "off-task"},
                                                                {PanelState::rest, "rest"},
                                                                {PanelState::paused, "paused"}};
    std::vector<QImage> drawn;
    for (const auto& [state, name] : states) {
        for (int size : {16, 22, 48}) {
            const QImage image = panelIcon(state).pixmap(size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            if (!folder.isEmpty())
                image.save(QString::fromLocal8Bit(folder) + "/panel-" + name + "-" + QString::number(size) + ".png");
        }
        drawn.push_back(panelIcon(state).pixmap(22).toImage());
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t j = i + 1; j < drawn.size(); ++j) QVERIFY2(drawn[i] != drawn[j], qPrintable(states[i].second));
    }
}

QTEST_MAIN(TestDesktopPresence)
#include "tst_desktop_presence.moc"
