// The Wayland idle source on a real compositor: headless KWin (tests/support/kwin-session), which announces idleness
// through ext-idle-notify, on its own and under a running session. Input comes from KWin's own fake input device, which
// a test client may use once KWin is told to skip its permission checks; it passes through KWin's input handling as a
// keyboard's or a mouse's would.

#include "audio/audio_service.h"
#include "databus/databus.h"
#include "monitor/monitor_service.h"
#include "presence/wayland_idle_source.h"
#include "session/session_runner.h"
#include "store/local_store.h"
#include "support/compositor_session.h"
#include "support/loopback_listener.h"
#include "support/recording_player.h"
#include "support/scripted_host.h"
#include "toolkit/core/clock.h"

#include <QTest>

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "fake-input-client-protocol.h"

using namespace pestrel;
using namespace std::chrono_literals;
using pestrel::test::CompositorSession;

namespace {

// Moves KWin's pointer by a pixel: input, as far as the compositor's idle timers are concerned.
class FakeInput final {
public:
    explicit FakeInput(const QString& display) : display_(wl_display_connect(display.toUtf8().constData())) {
        if (!display_) return;
        registry_ = wl_display_get_registry(display_);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
                auto* self = static_cast<FakeInput*>(data);
                if (std::strcmp(interface, "org_kde_kwin_fake_input") != 0 || self->input_) return;
                self->input_ = static_cast<org_kde_kwin_fake_input*>(
                    wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
            },
            [](void*, wl_registry*, std::uint32_t) {},
        };
        wl_registry_add_listener(registry_, &listener, this);
        wl_display_roundtrip(display_);
        if (input_) org_kde_kwin_fake_input_authenticate(input_, "Pestrel tests", "to stand in for the user");
        wl_display_roundtrip(display_);
    }
    ~FakeInput() {
        if (input_) org_kde_kwin_fake_input_destroy(input_);
        if (registry_) wl_registry_destroy(registry_);
        if (display_) wl_display_disconnect(display_);
    }
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool ok() const { return input_ != nullptr; }
    // Returns once KWin has handled the motion.
    void nudge() {
        org_kde_kwin_fake_input_pointer_motion(input_, wl_fixed_from_int(step_), wl_fixed_from_int(0));
        step_ = -step_;
        wl_display_roundtrip(display_);
    }

private:
    wl_display* display_;
    wl_registry* registry_ = nullptr;
    org_kde_kwin_fake_input* input_ = nullptr;
    int step_ = 1;
};

}  // namespace

class TestWaylandIdleSource final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void idleAfterTheThresholdUntilInput();
    void thresholdIsWatchedAsSet();
    void sessionPausesAsOfTheLastInput();

private:
    std::unique_ptr<WaylandIdleSource> open() {
        std::string why;
        auto source = WaylandIdleSource::open(kwin_->display().toUtf8().constData(), systemClock(), &why);
        if (source)
            qInfo("%s", why.c_str());
        else
            qWarning("%s", why.c_str());
        return source;
    }
    static Duration idle(WaylandIdleSource& source) { return source.idleTime().value_or(Duration(-1)); }

    std::unique_ptr<CompositorSession> kwin_;
};

void TestWaylandIdleSource::initTestCase() {
    kwin_ = std::make_unique<CompositorSession>(
        QStringLiteral(PESTREL_KWIN_SESSION_SCRIPT), QStringLiteral("KDE"),
        QMap<QString, QString>{{QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1")}});
    QVERIFY2(kwin_->ok(), qPrintable(kwin_->error()));
}

void TestWaylandIdleSource::cleanupTestCase() {
    if (kwin_) kwin_->stop();
}

// Idle once the threshold passes without input, as long ago as the input; input ends it, and the time since that
// input is what is read until the threshold passes again.
void TestWaylandIdleSource::idleAfterTheThresholdUntilInput() {
    FakeInput input(kwin_->display());
    QVERIFY(input.ok());
    const auto source = open();
    QVERIFY(source);
    QVERIFY(source->notifierVersion() >= 1);
    QVERIFY(!source->idleTime());  // nothing is watched yet

    const Clock& clock = systemClock();
    constexpr Duration kThreshold = 1s;
    input.nudge();
    const std::int64_t watchFrom = clock.monotonicMicros();
    source->setThreshold(kThreshold);
    QVERIFY(idle(*source) >= Duration::zero() && idle(*source) < kThreshold);
    QTRY_VERIFY_WITH_TIMEOUT(idle(*source) >= kThreshold, 15000);
    // The compositor's timer started with the watch: nobody is idle for longer than that. (KWin says "idle" up to
    // 5% early: its timers are coarse.)
    QVERIFY(clock.monotonicMicros() - watchFrom >= Duration(kThreshold).count());
    // The last input stays where it was while nobody is there.
    const std::int64_t lastInput = clock.monotonicMicros() - idle(*source).count();
    QTRY_VERIFY_WITH_TIMEOUT(idle(*source) >= kThreshold + 500ms, 15000);
    QVERIFY(std::abs(clock.monotonicMicros() - idle(*source).count() - lastInput) < 100000);

    const std::int64_t inputAt = clock.monotonicMicros();
    input.nudge();
    QTRY_VERIFY_WITH_TIMEOUT(idle(*source) < kThreshold, 15000);
    // Back: the last input is the one just made, not one before it.
    QVERIFY(clock.monotonicMicros() - idle(*source).count() >= inputAt);

    // And away again a threshold after it, as of that input.
    QTRY_VERIFY_WITH_TIMEOUT(idle(*source) >= kThreshold, 15000);
    QVERIFY(clock.monotonicMicros() - idle(*source).count() >= inputAt);
}

// A new threshold is a new watch, and zero stops it.
void TestWaylandIdleSource::thresholdIsWatchedAsSet() {
    const auto source = open();
    QVERIFY(source);
    source->setThreshold(1s);
    QTRY_VERIFY_WITH_TIMEOUT(idle(*source) >= 1s, 15000);

    const std::int64_t watchFrom = systemClock().monotonicMicros();
    source->setThreshold(2s);
    QVERIFY(idle(*source) < 2s);
    QTRY_VERIFY_WITH_TIMEOUT(idle(*source) >= 2s, 15000);
    QVERIFY(systemClock().monotonicMicros() - watchFrom >= Duration(2s).count());

    source->setThreshold(Duration::zero());
    QVERIFY(!source->idleTime());
}

// A session on the real clock with this source: paused as of the last input, however late the compositor's word
// came, with the stretch counted as neither focus nor off task; and back at the next input.
void TestWaylandIdleSource::sessionPausesAsOfTheLastInput() {
    const Clock& clock = systemClock();
    QTemporaryDir dir;
    test::CommandLog log;
    test::LoopbackListener listener;
    LocalMessengerPair pair;
    auto host = std::make_shared<test::ScriptedHost>(pair.host());
    LocalStore store([path = dir.path()] { return path; });
    AudioService audio(test::makeRecordingPlayers(log), systemClock(), PhraseRandomizers(3));
    SessionRunner runner(systemClock(), audio, store, std::make_unique<MonitorService>(pair.app()),
                         std::make_unique<DataBus>(listener.url()));
    test::serveFrontmostWindow(pair.host(), host);
    runner.init();
    test::flush();
    FakeInput input(kwin_->display());
    QVERIFY(input.ok());
    const auto source = open();
    QVERIFY(source);

    constexpr Duration kThreshold = 2s;
    runner.setAwayDetection(source.get(), kThreshold);
    runner.load(std::make_shared<const SessionStream>(
                    SessionStream{"Essay", {makeFocusWindow({"Essay", 10min, FeedbackMode::drill, {}, {}})}}),
                makeFocusWindow({"fallback", 1s, FeedbackMode::drill, {}, {}}));
    runner.start();
    const std::int64_t started = clock.monotonicMicros();
    // Working a while: the last input comes a second into the session.
    QTRY_VERIFY(clock.monotonicMicros() - started >= 1'000'000);
    const std::int64_t lastInput = clock.monotonicMicros();
    input.nudge();
    const std::int64_t lastInputDone = clock.monotonicMicros();

    QTRY_VERIFY_WITH_TIMEOUT(runner.pausedForAway(), 15000);
    const std::int64_t pausedBy = clock.monotonicMicros();
    QCOMPARE(runner.engineState(), EngineState::paused);
    // The focus counted ends at the input: not before it (allowing KWin's timers their 5%), and no later than a
    // threshold before the pause was seen.
    const std::int64_t focus = runner.focusElapsed().count();
    qInfo("paused as of %lld ms into the session; the input was at %lld ms, the pause seen at %lld ms",
          static_cast<long long>(focus / 1000), static_cast<long long>((lastInput - started) / 1000),
          static_cast<long long>((pausedBy - started) / 1000));
    QVERIFY2(focus >= lastInput - started - Duration(kThreshold).count() / 20, qPrintable(QString::number(focus)));
    QVERIFY2(focus <= pausedBy - started - Duration(kThreshold).count() * 19 / 20 &&
                 focus <= lastInputDone - started + Duration(kThreshold).count() / 2,
             qPrintable(QString::number(focus)));
    QCOMPARE(runner.scoreTracker().focusTime, runner.focusElapsed());
    QCOMPARE(runner.scoreTracker().offTaskTime, Duration::zero());
    QCOMPARE(runner.remaining(), Duration(10min) - runner.focusElapsed());

    // Back: the away time stops growing at the input.
    const std::int64_t backAt = clock.monotonicMicros();
    input.nudge();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const Duration away = runner.awayDuration();
            return away < Duration(clock.monotonicMicros() - lastInput - 500'000);
        }(),
        15000);
    const Duration away = runner.awayDuration();
    QVERIFY(runner.pausedForAway());
    // From the pause's start (at most half a threshold after the input, above) to the return.
    QVERIFY2(away.count() >= backAt - lastInputDone - Duration(kThreshold).count() / 2,
             qPrintable(QString::number(away.count())));
    QTRY_VERIFY(clock.monotonicMicros() - backAt >= 1'500'000);
    QCOMPARE(runner.awayDuration(), away);
    runner.shutDown();
}

QTEST_GUILESS_MAIN(TestWaylandIdleSource)
#include "tst_wayland_idle_source.moc"
