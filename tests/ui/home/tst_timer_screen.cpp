// The home screen offscreen: what a person sees in each state of a session, on the manual clock with a scripted
// host reporting the frontmost window. Set PESTREL_SCREENSHOT_DIR to keep a picture of each state.

#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "audio/audio_service.h"
#include "session/idle_source.h"
#include "store/local_store.h"
#include "support/fake_clock.h"
#include "support/faulty_file_ops.h"
#include "support/input_idle.h"
#include "support/loopback_listener.h"
#include "support/recording_player.h"
#include "support/scripted_host.h"
#include "ui/home/countdown_view.h"
#include "ui/home/timer_screen.h"
#include "ui/home/window_carousel.h"
#include "ui/style/fonts.h"
#include "ui/style/labels.h"
#include "ui/style/tabular_figures.h"
#include "ui/style/theme.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

struct ScreenHarness {
    QTemporaryDir dir;
    test::FakeClock clock;
    test::InputIdle idle{clock};
    test::CommandLog log;
    test::LoopbackListener listener;
    LocalMessengerPair pair;
    std::shared_ptr<test::ScriptedHost> host = std::make_shared<test::ScriptedHost>(pair.host());
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AudioService> audio;
    std::unique_ptr<TimerScreen> screen;

    // `watching`: what the host answers when asked whether it sees the session's windows; `awayDetection`:
    // whether the session reads `idle` for away detection; `ops`: the store's file operations.
    explicit ScreenHarness(bool watching = true, bool awayDetection = false, FileOps& ops = systemFileOps()) {
        if (!watching) host->replies["watchingAvailable"] = MethodResponse::success(false);
        test::serveFrontmostWindow(pair.host(), host);
        const QString folder = dir.path();
        store = std::make_unique<LocalStore>([folder] { return folder; }, ops);
        audio = std::make_unique<AudioService>(test::makeRecordingPlayers(log), clock, PhraseRandomizers(5));
        SessionControllerArgs args;
        args.store = store.get();
        args.audio = audio.get();
        args.savedTimers = {
            SavedTimerEntry{makeFocusWindow({"Write the report", 25min, FeedbackMode::taunt, {}, {}}), {}}};
        SessionControllerEnvironment env;
        env.clock = &clock;
        env.messenger = &pair.app();
        env.dataBusEndpoint = listener.url();
        env.idleSource = awayDetection ? &idle : nullptr;
        screen = std::make_unique<TimerScreen>(std::move(args), env);
        screen->resize(480, 720);
        screen->show();
        test::flush();
    }
    SessionController& controller() { return screen->controller(); }
    QString strip() { return screen->findChild<QLabel*>("stateLabel")->text(); }
    QColor stripColor() { return screen->findChild<QLabel*>("stateLabel")->palette().color(QPalette::WindowText); }
    template <class T>
    T* child(const char* name) {
        return screen->findChild<T*>(QString::fromLatin1(name));
    }
    bool enabled(const char* name) { return child<QWidget>(name)->isEnabled(); }
    void select(std::int64_t windowId) {
        controller().monitor().setSelectedWindows({{windowId, std::string("org.example.Editor")}});
        controller().onSelectionChanged();
    }
    void frontmost(std::int64_t windowId, const char* appId, std::optional<std::string> title = std::nullopt) {
        host->sink->success(title ? test::frontmost(windowId, std::string(appId), *title)
                                  : test::frontmost(windowId, std::string(appId)));
        test::flush();
    }
    // Types `text` into the add field of the named chip editor and presses Enter.
    void addPhrase(const char* editor, const QString& text) {
        auto* field = child<QWidget>(editor)->findChild<QLineEdit*>(QStringLiteral("phraseAddField"));
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QString stripWhy() { return screen->findChild<QLabel*>("stateLabel")->accessibleDescription(); }
    void run(Duration d) {
        for (Duration t{0}; t < d; t += 200ms) {
            clock.advance(200ms);
            QCoreApplication::processEvents();
        }
    }
    void shot(const QString& name) {
        const QByteArray folder = qgetenv("PESTREL_SCREENSHOT_DIR");
        if (!folder.isEmpty()) screen->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
    }
};

// Counts the paint events each widget receives, and keeps the countdown's painted areas.
class PaintCounter final : public QObject {
public:
    QHash<QObject*, int> paints;
    QList<QRect> countdownAreas;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            if (watched->objectName() == QLatin1String("countdown")) {
                countdownAreas << static_cast<QPaintEvent*>(event)->rect();
            }
        }
        return false;
    }
};

// A PNG of `size` filled with `fill`, with a bar of `bar` across its top (a page's header), if given.
QByteArray pngOf(QSize size, QColor fill, QColor bar = {}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    if (bar.isValid()) {
        QPainter p(&image);
        p.fillRect(QRect(0, 0, size.width(), size.height() / 6), bar);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

class TestTimerScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAppFonts(QStringLiteral(PESTREL_FONT_SOURCE_DIR)); }
    void stateStripFollowsTheSession();
    void titleRulesEditedBelowTheStrip();
    void withoutWatchingStartRunsAPlainTimer();
    void restAndCompletionControls();
    void fiveMoreMinutesWhileFocusRuns();
    void endedSessionOffersStartOver_data();
    void endedSessionOffersStartOver();
    void progressLineOnlyForSeveralFocusWindows();
    void everyControlInViewAtDefaultAndMinimumSize_data();
    void everyControlInViewAtDefaultAndMinimumSize();
    void longPressPausesOnlyWhileActive();
    void awayNoticeUntilResume();
    void unsavedSessionNoticeUntilStored_data();
    void unsavedSessionNoticeUntilStored();
    void modeFontsOfNameAndCountdown_data();
    void modeFontsOfNameAndCountdown();
    void countdownBoxRule_data();
    void countdownBoxRule();
    void aRunningSessionRepaintsOnlyTheCountdown();
    void startAtLoginFollowsTheAutostartEntry();
    void windowStripNamesApplicationsAndTitles();
};

void TestTimerScreen::stateStripFollowsTheSession() {
    ScreenHarness h;
    QCOMPARE(h.strip(), QStringLiteral("Pick your focus windows below"));
    QVERIFY(!h.enabled("startButton"));
    QVERIFY(h.child<QLabel>("startHint")->isVisible());
    h.shot("idle");

    h.select(101);
    QCOMPARE(h.strip(), QStringLiteral("Ready \u2014 press Start"));
    QVERIFY(h.enabled("startButton"));
    QVERIFY(!h.child<QLabel>("startHint")->isVisible());

    QTest::mouseClick(h.child<QWidget>("startButton"), Qt::LeftButton);
    QCOMPARE(h.controller().engineState(), EngineState::runningFocus);
    QVERIFY(h.child<QWidget>("pauseButton")->isVisible());
    h.frontmost(101, "org.example.Editor");
    h.run(3s);
    QCOMPARE(h.strip(), QStringLiteral("ON TASK"));
    QCOMPARE(h.stripColor(), QColor(0x3D, 0xDC, 0x84));
    QCOMPARE(h.child<CountdownView>("countdown")->text(), QStringLiteral("24:57"));
    h.shot("focus");

    h.frontmost(202, "org.example.Browser");
    QCOMPARE(h.strip(), QStringLiteral("OFF TASK"));
    QCOMPARE(h.stripColor(), QColor(0xFF, 0x5D, 0x5D));
    h.shot("off-task");

    // Paused: monitoring is off, so the strip shows on task; the pause button offers Resume.
    QTest::mouseClick(h.child<QWidget>("pauseButton"), Qt::LeftButton);
    QCOMPARE(h.controller().engineState(), EngineState::paused);
    QCOMPARE(h.strip(), QStringLiteral("ON TASK"));
    QCOMPARE(h.child<QAbstractButton>("pauseButton")->text(), QStringLiteral("Resume"));
    QTest::mouseClick(h.child<QWidget>("pauseButton"), Qt::LeftButton);
    QCOMPARE(h.strip(), QStringLiteral("OFF TASK"));
}

// The distractions and task words are edited below the window strip, take effect in the running session at once,
// are saved, and the state strip says what decided; a switch of tabs is a title change of the same window.
void TestTimerScreen::titleRulesEditedBelowTheStrip() {
    ScreenHarness h;
    h.select(101);
    QTest::mouseClick(h.child<QWidget>("startButton"), Qt::LeftButton);
    h.frontmost(101, "org.example.Editor", "Project docs");
    QCOMPARE(h.strip(), QStringLiteral("ON TASK"));
    QCOMPARE(h.stripWhy(), QStringLiteral("On task: Editor is one of your windows"));

    h.addPhrase("distractionsEditor", QStringLiteral("YouTube"));
    QCOMPARE(h.controller().distractions(), std::vector<std::string>{"YouTube"});
    h.frontmost(101, "org.example.Editor", "Funny cats \u2014 YouTube");
    QCOMPARE(h.strip(), QStringLiteral("OFF TASK"));
    QCOMPARE(h.stripWhy(), QStringLiteral("Off task: YouTube in Editor"));

    h.frontmost(303, "org.example.Terminal", "~/report/notes.md");
    QCOMPARE(h.strip(), QStringLiteral("OFF TASK"));
    h.addPhrase("taskWordsEditor", QStringLiteral("report"));
    QCOMPARE(h.strip(), QStringLiteral("ON TASK"));
    QCOMPARE(h.stripWhy(), QStringLiteral("On task: title contains 'report'"));
    QCOMPARE(h.controller().savedTimers()[0].window->taskWords, std::vector<std::string>{"report"});

    // Both are in the settings file; no title is.
    QTRY_VERIFY(h.store->loadSettings().result().contains("distractions"));
    const std::string saved = h.store->loadSettings().result().dump();
    QVERIFY(saved.find("\"taskWords\":[\"report\"]") != std::string::npos);
    QVERIFY(saved.find("notes.md") == std::string::npos && saved.find("Funny cats") == std::string::npos);
    h.shot("title-rules");
}

void TestTimerScreen::awayNoticeUntilResume() {
    ScreenHarness h(true, true);
    h.select(101);
    QTest::mouseClick(h.child<QWidget>("startButton"), Qt::LeftButton);
    h.frontmost(101, "org.example.Editor");
    h.run(101s);
    h.idle.input();
    // Nobody touched anything for 200 s: paused as of then, the 200 s back on the countdown.
    h.run(200s);
    QCOMPARE(h.strip(), QStringLiteral("Paused \u2014 you were away for 3 min"));
    QCOMPARE(h.child<CountdownView>("countdown")->text(), QStringLiteral("23:19"));
    QCOMPARE(h.child<QAbstractButton>("pauseButton")->text(), QStringLiteral("Resume"));
    h.shot("away");
    // Back at the keyboard: the note stays, with the time away, until Resume.
    h.idle.input();
    h.run(5s);
    QCOMPARE(h.strip(), QStringLiteral("Paused \u2014 you were away for 3 min"));
    QTest::mouseClick(h.child<QWidget>("pauseButton"), Qt::LeftButton);
    QCOMPARE(h.strip(), QStringLiteral("ON TASK"));
}

// A finished session the history cannot take says so under the top bar, whole and in the theme's colours, with every
// control still in view, until a retry stores it.
void TestTimerScreen::unsavedSessionNoticeUntilStored_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(480, 720);
    QTest::newRow("minimum") << QSize(400, 560);
}

void TestTimerScreen::unsavedSessionNoticeUntilStored() {
    QFETCH(QSize, size);
    test::FaultyFileOps ops;
    ops.fail("sessions.json", "write", ENOSPC);
    ScreenHarness h(true, false, ops);
    h.screen->resize(size);
    auto* notice = h.child<NoticeBanner>("unsavedSessionNotice");
    QVERIFY(notice && !notice->isVisible());
    auto w = makeFocusWindow({"Sprint", 2s, FeedbackMode::drill, {}, {}});
    h.controller().restart(std::make_shared<const SessionStream>(SessionStream{"Sprints", {w}}));
    h.run(3s);
    QCOMPARE(h.controller().engineState(), EngineState::completed);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Couldn't save this session \u2014 Pestrel will keep trying"));
    QApplication::processEvents();

    const QRect area(notice->mapTo(h.screen.get(), QPoint(0, 0)), notice->size());
    QVERIFY(h.screen->rect().contains(area));
    QVERIFY(area.bottom() < h.child<QWidget>("countdown")->mapTo(h.screen.get(), QPoint(0, 0)).y());
    QLabel* text = nullptr;
    for (QLabel* label : notice->findChildren<QLabel*>())
        if (label->wordWrap()) text = label;
    QVERIFY(text);
    QVERIFY2(text->height() >= text->heightForWidth(text->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
    QCOMPARE(text->palette().color(QPalette::WindowText), Theme::textPrimary);
    const QImage drawn = notice->grab().toImage();
    QCOMPARE(drawn.pixelColor(1, drawn.height() / 2), Theme::danger);
    QCOMPARE(drawn.pixelColor(drawn.width() - 4, drawn.height() / 2), Theme::surfaceRaised);
    for (QAbstractButton* b : h.screen->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        const QRect r(b->mapTo(h.screen.get(), QPoint(0, 0)), b->size());
        QVERIFY2(h.screen->rect().contains(r), qPrintable(b->objectName()));
    }
    h.shot(QStringLiteral("unsaved-%1x%2").arg(size.width()).arg(size.height()));

    ops.heal();
    h.clock.advance(SessionSaver::kFirstRetry);
    QTRY_VERIFY(!notice->isVisible());
    QCOMPARE(h.store->loadSessions().result().size(), std::size_t{1});
}

// A host that cannot see the session's windows: Start needs no picked window and runs a plain timer; the strip
// claims neither on task nor off task, whatever the host reports.
void TestTimerScreen::withoutWatchingStartRunsAPlainTimer() {
    ScreenHarness h(false);
    QCOMPARE(h.strip(), QStringLiteral("Ready \u2014 press Start"));
    QVERIFY(h.enabled("startButton"));
    QCOMPARE(h.child<QLabel>("startHint")->text(), QStringLiteral("Runs as a plain timer \u2014 no window is watched"));
    QVERIFY(h.child<QLabel>("startHint")->isVisible());
    h.shot("idle-unwatched");

    QTest::mouseClick(h.child<QWidget>("startButton"), Qt::LeftButton);
    QCOMPARE(h.controller().engineState(), EngineState::runningFocus);
    QVERIFY(!h.controller().monitor().enabled());
    for (std::int64_t window : {101, 202, 303}) {
        h.frontmost(window, "org.example.Elsewhere");
        h.run(15s);
        QCOMPARE(h.strip(), QStringLiteral("FOCUS"));
    }
    // 45 s "elsewhere" and not one taunt.
    QVERIFY2(h.log.lines.filter(QStringLiteral("phrase_")).isEmpty(), qPrintable(h.log.lines.join('\n')));
    h.shot("focus-unwatched");
}

void TestTimerScreen::restAndCompletionControls() {
    ScreenHarness h;
    auto w = makeFocusWindow({"Sprint", 2s, FeedbackMode::drill, {}, {}});
    h.controller().restart(
        std::make_shared<const SessionStream>(SessionStream{"Sprints", {w, makeRestInterval(60s), w}}));
    h.run(3s);
    QCOMPARE(h.strip(), QStringLiteral("REST"));
    QVERIFY(h.enabled("skipButton"));
    h.shot("rest");

    QTest::mouseClick(h.child<QWidget>("skipButton"), Qt::LeftButton);
    h.run(3s);
    QCOMPARE(h.controller().engineState(), EngineState::completed);
    QCOMPARE(h.child<CountdownView>("countdown")->text(), QStringLiteral("00:00"));
    // The session controls give way to "Start over" (see endedSessionOffersStartOver).
    for (const char* name : {"pauseButton", "skipButton", "abortButton"})
        QVERIFY2(!h.child<QWidget>(name)->isVisible(), name);
    QCOMPARE(h.strip(), QStringLiteral("ON TASK"));
    QTRY_VERIFY(h.controller().engineState() == EngineState::completed);
    h.shot("completed");
}

// "+5 min" sits with the session controls while focus runs or is paused, fits beside them at the minimum size, and
// is gone in a rest or when the offer is turned off.
void TestTimerScreen::fiveMoreMinutesWhileFocusRuns() {
    ScreenHarness h;
    auto w = makeFocusWindow({"Sprint", 120s, FeedbackMode::drill, {}, {}});
    h.controller().restart(
        std::make_shared<const SessionStream>(SessionStream{"Sprints", {w, makeRestInterval(60s), w}}));
    h.run(10s);
    auto* extend = h.child<QAbstractButton>("extendButton");
    QVERIFY(extend->isVisible() && h.enabled("extendButton"));
    QCOMPARE(extend->text(), QStringLiteral("+5 min"));
    QTest::mouseClick(extend, Qt::LeftButton);
    QCOMPARE(h.controller().remaining(), Duration(410s));
    QCOMPARE(h.child<CountdownView>("countdown")->text(), QStringLiteral("06:50"));

    h.screen->resize(400, 560);
    QApplication::processEvents();
    for (const char* name : {"pauseButton", "skipButton", "extendButton", "abortButton"}) {
        auto* b = h.child<QAbstractButton>(name);
        const QRect r(b->mapTo(h.screen.get(), QPoint(0, 0)), b->size());
        QVERIFY2(h.screen->rect().contains(r), name);
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), name);  // no label cut short
    }
    h.shot("focus-extend-400x560");

    h.controller().togglePause();
    QVERIFY(extend->isVisible());
    h.controller().setOfferExtend(false);
    QVERIFY(!extend->isVisible());
    h.controller().setOfferExtend(true);
    h.controller().togglePause();
    h.controller().skip();
    QCOMPARE(h.controller().segmentKind(), SegmentKind::rest);
    QVERIFY(!extend->isVisible());
}

// A completed or aborted session leaves one obvious way on: "Start over" in place of the session controls, which
// loads the active timer again as a pick from the timers sheet does (and silences the alarm).
void TestTimerScreen::endedSessionOffersStartOver_data() {
    QTest::addColumn<bool>("abort");
    QTest::newRow("completed") << false;
    QTest::newRow("aborted") << true;
}

void TestTimerScreen::endedSessionOffersStartOver() {
    QFETCH(bool, abort);
    ScreenHarness h;
    auto* startOver = h.child<QWidget>("startOverButton");
    QVERIFY(!startOver->isVisible());
    auto w = makeFocusWindow({"Sprint", 2s, FeedbackMode::drill, {}, {}});
    h.controller().restart(std::make_shared<const SessionStream>(SessionStream{"Sprints", {w}}));
    QVERIFY(!startOver->isVisible());
    if (abort) {
        h.run(1s);
        h.controller().session().abort();
    } else {
        h.run(3s);
    }
    QCOMPARE(h.controller().engineState(), abort ? EngineState::aborted : EngineState::completed);
    QVERIFY(startOver->isVisible() && startOver->isEnabled());
    QVERIFY(!h.child<QWidget>("pauseButton")->isVisible());
    h.shot(abort ? "aborted" : "completed-start-over");
    QTest::mouseClick(startOver, Qt::LeftButton);
    QCOMPARE(h.controller().engineState(), EngineState::ready);
    QCOMPARE(h.controller().sessionName(), std::string("Write the report"));
    QVERIFY(h.child<QWidget>("startButton")->isVisible());
    QVERIFY(!startOver->isVisible());
    // A completed session's alarm is silenced; an aborted one never built an alarm player, so there is none to stop.
    if (!abort) QTRY_VERIFY(!h.log.matching("alarm stop").isEmpty());
}

// At the window's default size and at its minimum, every control of the home screen is in view without scrolling
// (the sound button at the end of the information column included).
void TestTimerScreen::everyControlInViewAtDefaultAndMinimumSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(480, 720);
    QTest::newRow("minimum") << QSize(400, 560);
}

void TestTimerScreen::everyControlInViewAtDefaultAndMinimumSize() {
    QFETCH(QSize, size);
    ScreenHarness h;
    h.screen->resize(size);
    QApplication::processEvents();
    auto* info = h.child<QScrollArea>("infoColumn");
    QVERIFY(info);
    QCOMPARE(info->verticalScrollBar()->maximum(), 0);
    int controls = 0;
    for (QAbstractButton* b : h.screen->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        ++controls;
        const QRect r(b->mapTo(h.screen.get(), QPoint(0, 0)), b->size());
        QVERIFY2(h.screen->rect().contains(r), qPrintable(b->objectName() + " " + b->accessibleName()));
        if (info->isAncestorOf(b)) {
            const QRect v(b->mapTo(info->viewport(), QPoint(0, 0)), b->size());
            QVERIFY2(info->viewport()->rect().contains(v), qPrintable(b->objectName() + " " + b->accessibleName()));
        }
    }
    QVERIFY(h.child<QWidget>("soundButton") == nullptr || h.child<QWidget>("soundButton")->isVisible());
    QVERIFY(controls >= 6);
    h.shot(QStringLiteral("home-%1x%2").arg(size.width()).arg(size.height()));
}

void TestTimerScreen::progressLineOnlyForSeveralFocusWindows() {
    ScreenHarness h;
    auto* progress = h.child<QLabel>("progressLine");
    QVERIFY(!progress->isVisible());
    auto w = makeFocusWindow({"Read", 10min, FeedbackMode::encourage, {}, {}});
    h.controller().loadSession(
        std::make_shared<const SessionStream>(SessionStream{"Two", {w, makeRestInterval(5min), w}}));
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->text(), QStringLiteral("0 of 2 focus windows complete"));
}

void TestTimerScreen::longPressPausesOnlyWhileActive() {
    ScreenHarness h;
    auto* countdown = h.child<QWidget>("countdown");
    const auto longPress = [&] {
        QTest::mousePress(countdown, Qt::LeftButton, {}, countdown->rect().center());
        QTest::qWait(700);
        QTest::mouseRelease(countdown, Qt::LeftButton, {}, countdown->rect().center());
    };
    longPress();
    QCOMPARE(h.controller().engineState(), EngineState::ready);
    h.controller().startSession();
    longPress();
    QCOMPARE(h.controller().engineState(), EngineState::paused);
    longPress();
    QCOMPARE(h.controller().engineState(), EngineState::runningFocus);
}

void TestTimerScreen::modeFontsOfNameAndCountdown_data() {
    QTest::addColumn<FeedbackMode>("mode");
    QTest::addColumn<QString>("family");
    QTest::newRow("taunt") << FeedbackMode::taunt << "Passion One";
    QTest::newRow("encourage") << FeedbackMode::encourage << "Fredoka";
    QTest::newRow("drill") << FeedbackMode::drill << "Big Shoulders Stencil";
    QTest::newRow("explicit") << FeedbackMode::explicit_ << "Passion One";
}

void TestTimerScreen::modeFontsOfNameAndCountdown() {
    QFETCH(FeedbackMode, mode);
    QFETCH(QString, family);
    ScreenHarness h;
    h.controller().loadSession(SessionStream::single(makeFocusWindow({"Mode", 5min, mode, {}, {}})));
    QCOMPARE(QFontInfo(h.child<QLabel>("sessionName")->font()).family(), family);
    QCOMPARE(countdownFigures(h.controller().displayMode()).font.family(), family);
    const std::string_view name = feedbackModeName(mode);
    h.shot(QStringLiteral("mode-") + QString::fromUtf8(name.data(), qsizetype(name.size())));
}

void TestTimerScreen::countdownBoxRule_data() {
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<bool>("hairline");
    QTest::addColumn<QSizeF>("box");
    QTest::newRow("height decides") << QSizeF(800, 112) << false << QSizeF(230, 100);
    QTest::newRow("hairline takes two more") << QSizeF(800, 114) << true << QSizeF(230, 100);
    QTest::newRow("width decides") << QSizeF(230, 400) << false << QSizeF(151.8, 66);
    QTest::newRow("too small") << QSizeF(300, 8) << true << QSizeF(0, 0);
}

void TestTimerScreen::countdownBoxRule() {
    QFETCH(QSizeF, area);
    QFETCH(bool, hairline);
    QFETCH(QSizeF, box);
    const QRectF r = CountdownView::boxFor(area, hairline);
    QVERIFY2(std::abs(r.width() - box.width()) < 0.01 && std::abs(r.height() - box.height()) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(r.width()).arg(r.height())));
    QCOMPARE(r.center().x(), area.width() / 2);
}

// Ten seconds of a 25-minute focus session: each second repaints the countdown's changed digits, the hairline only
// when its fill reaches another device pixel, and no other control. What the window then shows is what a full
// repaint draws.
void TestTimerScreen::aRunningSessionRepaintsOnlyTheCountdown() {
    ScreenHarness h;
    // Only an exposed window is painted; the window manager may take a moment to map it.
    QVERIFY(QTest::qWaitForWindowExposed(h.screen.get()));
    h.select(101);
    QTest::mouseClick(h.child<QWidget>("startButton"), Qt::LeftButton);
    h.frontmost(101, "org.example.Editor");
    h.run(1s);
    auto* countdown = h.child<CountdownView>("countdown");
    PaintCounter counter;
    const QList<QWidget*> widgets = h.screen->findChildren<QWidget*>();
    for (QWidget* w : widgets) w->installEventFilter(&counter);
    h.run(10s);
    QCOMPARE(countdown->text(), QStringLiteral("24:49"));
    // One paint of the digits a second, a few more of the hairline alone (a 25-minute fill moves about one pixel
    // every few seconds). The digits' paints cover the changed cells, not the whole view: all of them together
    // less than three full repaints.
    int digitPaints = 0;
    qint64 painted = 0;
    for (const QRect& area : std::as_const(counter.countdownAreas)) {
        digitPaints += area.height() > 4;  // the hairline alone is 2 high
        painted += qint64(area.width()) * area.height();
    }
    QVERIFY2(digitPaints >= 9 && digitPaints <= 11, qPrintable(QString::number(digitPaints)));
    QVERIFY2(counter.countdownAreas.size() <= digitPaints + 4,
             qPrintable(QString::number(counter.countdownAreas.size())));
    const qint64 whole = qint64(countdown->width()) * countdown->height();
    QVERIFY2(painted < 3 * whole, qPrintable(QStringLiteral("%1 of %2").arg(painted).arg(whole)));
    QStringList others;
    for (QWidget* w : widgets) {
        // The countdown's ancestors paint the background behind it.
        if (w == countdown || w->isAncestorOf(countdown) || !counter.paints.contains(w)) continue;
        others
            << QStringLiteral("%1 %2 (%3)").arg(w->metaObject()->className(), w->objectName()).arg(counter.paints[w]);
    }
    QVERIFY2(others.isEmpty(), qPrintable(others.join(", ")));

    // The window's own pixels, painted piece by piece, against the countdown drawn whole.
    const QPoint at = countdown->mapTo(h.screen.get(), QPoint(0, 0));
    const QImage shown = h.screen->screen()
                             ->grabWindow(h.screen->winId(), at.x(), at.y(), countdown->width(), countdown->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage full = countdown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), full.size());
    QVERIFY(shown == full);
}

void TestTimerScreen::startAtLoginFollowsTheAutostartEntry() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString entry = config.path() + "/autostart/io.pestrel.Pestrel.desktop";
    ScreenHarness h;
    auto* menu = h.child<QToolButton>("overflowButton")->menu();
    auto* atLogin = menu->findChild<QAction*>("startAtLoginAction");
    QVERIFY(atLogin && atLogin->isCheckable());
    emit menu->aboutToShow();
    QVERIFY(!atLogin->isChecked());

    atLogin->trigger();
    QVERIFY(atLogin->isChecked());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
    file.close();

    // Removed by hand: the menu shows it off when it next opens; switching off removes the entry.
    QVERIFY(QFile::remove(entry));
    emit menu->aboutToShow();
    QVERIFY(!atLogin->isChecked());
    atLogin->trigger();
    emit menu->aboutToShow();
    QVERIFY(atLogin->isChecked());
    atLogin->trigger();
    QVERIFY(!atLogin->isChecked());
    QVERIFY(!QFile::exists(entry));
    qunsetenv("XDG_CONFIG_HOME");
}

// The strip over the real channel: two browser windows and a blank white one. Each tile carries its application's
// icon, asked once per application however often the strip refreshes, and the card over a browser tile names the
// page in the window's title.
void TestTimerScreen::windowStripNamesApplicationsAndTitles() {
    QApplication::setPalette(Theme::palette());
    qApp->setStyleSheet(Theme::styleSheet());
    ScreenHarness h;
    const auto record = [](std::int64_t id, const char* owner, const char* appId, const char* title) {
        return EncodableMap{{"windowId", id},
                            {"ownerPid", std::int64_t{4000}},
                            {"ownerName", std::string(owner)},
                            {"bundleId", std::string(appId)},
                            {"title", std::string(title)}};
    };
    h.host->replies["listWindows"] = MethodResponse::success(EncodableList{
        record(1, "Chromium", "org.chromium.Chromium", "Funny cats compilation - YouTube - Chromium"),
        record(2, "Chromium", "org.chromium.Chromium", "Thesis draft, chapter 3 - Google Docs - Chromium"),
        record(3, "Notes", "org.example.Notes", "Untitled")});
    h.host->replies["thumbnailsAvailable"] = MethodResponse::success(true);
    h.host->answer = [](const MethodCall& call) -> std::optional<MethodResponse> {
        const EncodableValue* id = call.arguments.find("windowId");
        if (!id || !id->asInt()) return std::nullopt;
        const std::int64_t window = *id->asInt();
        if (call.method == "windowThumbnail") {
            const QColor colours[] = {QColor(0x20, 0x20, 0x24), QColor(0xF4, 0xF6, 0xFA), Qt::white};
            const QColor bars[] = {QColor(0xCC, 0x22, 0x22), QColor(0x42, 0x85, 0xF4), QColor()};
            const auto at = std::size_t(window - 1);
            return MethodResponse::success(EncodableValue::fromBytes(pngOf(QSize(300, 190), colours[at], bars[at])));
        }
        if (call.method == "windowIcon") {
            QImage icon(64, 64, QImage::Format_ARGB32);
            icon.fill(Qt::transparent);
            QPainter p(&icon);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(window == 3 ? QColor(0xF5, 0xC5, 0x18) : QColor(0x42, 0x85, 0xF4));
            if (window == 3)
                p.drawRoundedRect(QRectF(6, 6, 52, 52), 10, 10);
            else
                p.drawEllipse(QRectF(4, 4, 56, 56));
            p.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            icon.save(&buffer, "PNG");
            return MethodResponse::success(EncodableValue::fromBytes(bytes));
        }
        return std::nullopt;
    };
    h.child<QAbstractButton>("refreshWindows")->click();
    QTRY_VERIFY(h.child<QWidget>("window_thumb_3") != nullptr);
    h.run(WindowCarousel::kRefreshInterval * 2);
    test::flush();
    std::vector<std::int64_t> iconsAsked;
    for (const MethodCall& call : h.host->calls) {
        if (call.method == "windowIcon") iconsAsked.push_back(*call.arguments.find("windowId")->asInt());
    }
    QCOMPARE(iconsAsked, (std::vector<std::int64_t>{1, 3}));

    QWidget* tile = h.child<QWidget>("window_thumb_2");
    QEnterEvent enter(QPointF(5, 5), tile->mapTo(tile->window(), QPointF(5, 5)), tile->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(tile, &enter);
    h.run(WindowCarousel::kHoverDelay + 200ms);
    test::flush();
    auto* title = h.child<ElidedLabel>("previewTitle");
    QVERIFY(title);
    QCOMPARE(title->fullText(), QStringLiteral("Thesis draft, chapter 3 - Google Docs - Chromium"));
    QVERIFY(h.child<QLabel>("previewIcon"));
    h.shot("window-strip-card");
    QApplication::setPalette(QPalette());
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestTimerScreen)
#include "tst_timer_screen.moc"
