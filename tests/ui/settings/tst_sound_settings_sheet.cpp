// The sound sheet and the controller operations behind the sound button: rows and percentages, every slider
// movement reported, previews, the tick start and stop rules and the debounced settings write.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include "support/input_idle.h"
#include "support/screen_harness.h"
#include "toolkit/widgets/bottom_sheet.h"
#include "ui/home/timer_screen.h"
#include "ui/settings/desktop_settings_section.h"
#include "ui/settings/sound_settings_sheet.h"
#include "ui/style/theme.h"

using namespace pestrel;
using namespace std::chrono_literals;
using test::Harness;

namespace {

// Returns the SoundSettingsSheet inside the bottom sheet open on the widget, or nullptr when none
// is open or the content is another type.
SoundSettingsSheet* openSheet(QWidget& on) {
    BottomSheet* sheet = BottomSheet::openOn(&on);
    return sheet ? qobject_cast<SoundSettingsSheet*>(sheet->content()) : nullptr;
}

// Finds a slider by its accessible name, which is the row label plus " volume" (for example
// "Ticking volume"); returns nullptr when no slider matches.
QSlider* slider(QWidget* sheet, const QString& label) {
    for (QSlider* s : sheet->findChildren<QSlider*>()) {
        if (s->accessibleName() == label + " volume") return s;
    }
    return nullptr;
}

// Returns the text of settings.json in the harness folder, or an empty string when the file cannot
// be opened, so "no file yet" and "file unchanged" both compare equal to an earlier read.
QString settingsText(Harness& h) {
    QFile file(h.dir.path() + "/settings.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class TestSoundSettingsSheet : public QObject {
    Q_OBJECT
private slots:
    void percentages_data();
    void percentages();
    void everySliderMovementReportsAllLevels();
    void previewsReachTheAudioService_data();
    void previewsReachTheAudioService();
    void tickFollowsItsLevelOnlyWhileFocusRuns_data();
    void tickFollowsItsLevelOnlyWhileFocusRuns();
    void aRunOfChangesWritesTheSettingsOnce();
    void soundButtonShowsMuteAndOpensTheSheet();
    void desktopSectionChangesAreSaved_data();
    void desktopSectionChangesAreSaved();
    void doNotDisturbBoxFollowsTheDesktop_data();
    void doNotDisturbBoxFollowsTheDesktop();
};

// 0.806 rounds to 81%; 0.125 is exactly 12.5% and must round up to 13%; NaN must fall back to 0%
// instead of printing a non-number.
void TestSoundSettingsSheet::percentages_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.806") << 0.806 << "81%";
    QTest::newRow("zero") << 0.0 << "0%";
    QTest::newRow("one") << 1.0 << "100%";
    QTest::newRow("half rounds up") << 0.125 << "13%";
    QTest::newRow("not a number") << std::nan("") << "0%";
}

void TestSoundSettingsSheet::percentages() {
    QFETCH(double, level);
    QFETCH(QString, text);
    QCOMPARE(formatLevelPercent(level), text);
}

void TestSoundSettingsSheet::everySliderMovementReportsAllLevels() {
    std::vector<SoundLevels> reported;
    QStringList previews;
    // Starting levels in constructor order: master 0.8, tick 0.5, alarm 1.0, voice 0.3, attention
    // sounds 0.806. Every reported level set is collected in `reported`, and every preview key in
    // `previews`.
    SoundSettingsSheet sheet(
        SoundLevels(0.8, 0.5, 1.0, 0.3, 0.806), [&](const SoundLevels& l) { reported.push_back(l); },
        [&](const QString& key) { previews << key; });
    QStringList rows;
    for (QSlider* s : sheet.findChildren<QSlider*>()) rows << s->accessibleName() + " " + s->accessibleDescription();
    QCOMPARE(rows, (QStringList{"Master volume 80%", "Ticking volume 50%", "Alarm volume 100%",
                                "Voice phrases volume 30%", "Attention sounds volume 81%"}));
    // Four preview buttons, in row order; Master has none.
    for (QToolButton* b : sheet.findChildren<QToolButton*>()) {
        // Every preview button shares the same tooltip, so the row a button belongs to shows only
        // through the key it reports.
        QCOMPARE(b->toolTip(), QStringLiteral("Preview"));
        b->click();
    }
    QCOMPARE(previews, (QStringList{"tick", "alarm", "voice", "sfx"}));

    // Dragging reports each intermediate value, with only the moved level changed.
    QSlider* tick = slider(&sheet, "Ticking");
    // Sliders work on a 0–10000 scale: 4000 is a tick level of 0.4 and 2500 is 0.25. Each setValue
    // reports once, which gives three reports.
    for (int step : {4000, 3000, 2500}) tick->setValue(step);
    QCOMPARE(reported.size(), std::size_t{3});
    // Only the tick level changed; the other four levels are the starting ones.
    QCOMPARE(reported.back(), SoundLevels(0.8, 0.25, 1.0, 0.3, 0.806));
    QCOMPARE(reported[0].tick(), 0.4);
    // The sheet's own levels() follows the last report, so reopening the sheet or reading it back
    // gives the dragged value.
    QCOMPARE(sheet.levels(), reported.back());
    QCOMPARE(tick->accessibleDescription(), QStringLiteral("25%"));
    // Assistive technology hears the percentage, not the slider's fine position; and can set it.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider(&sheet, "Attention sounds"));
    QCOMPARE(a->role(), QAccessible::Slider);
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("81%"));
    QCOMPARE(a->valueInterface()->currentValue().toInt(), 81);
    QCOMPARE(a->valueInterface()->maximumValue().toInt(), 100);
    // An accessible value of 40 maps back to a tick level of 0.4 and is the fourth report.
    QAccessible::queryAccessibleInterface(tick)->valueInterface()->setCurrentValue(40);
    QCOMPARE(reported.back().tick(), 0.4);
    // Setting 2500 again is the fifth report. One Right key press from there moves one step of 100
    // units, to 2600, which is a level of 0.26 and the sixth report.
    tick->setValue(2500);
    // Keyboard moves are reported as well.
    tick->setFocus();
    QTest::keyClick(tick, Qt::Key_Right);
    QCOMPARE(reported.size(), std::size_t{6});
    QCOMPARE(reported.back().tick(), 0.26);
}

void TestSoundSettingsSheet::previewsReachTheAudioService_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("running");      // a drill focus segment runs, else idle
    QTest::addColumn<QString>("expected");  // the start of the command sent, empty for none
    // Tick and alarm previews play fixed files. A voice preview plays taunt while idle, even
    // though the window's mode is drill, and uses the running drill mode only once a session runs.
    // An unknown kind such as "master" sends nothing.
    QTest::newRow("tick") << "tick" << false << "preview play audio/tick/clocktick.mp3";
    QTest::newRow("alarm") << "alarm" << false << "preview play audio/alarm/bell.mp3";
    QTest::newRow("voice idle is taunt") << "voice" << false << "voice play audio/taunt/phrase_";
    QTest::newRow("voice in the running mode") << "voice" << true << "voice play audio/drill/phrase_";
    QTest::newRow("sfx in the running mode") << "sfx" << true << "sfx play audio/sfx/drill";
    QTest::newRow("anything else") << "master" << false << "";
}

void TestSoundSettingsSheet::previewsReachTheAudioService() {
    QFETCH(QString, kind);
    QFETCH(bool, running);
    QFETCH(QString, expected);
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Morning", 10min, FeedbackMode::drill), {}}};
    Harness h(args);
    if (running) h.controller->startSession();
    // Clears the session start commands, so `sent` holds only what the preview produced.
    h.log.take();
    h.controller->onSoundPreview(kind);
    const QStringList sent = h.log.take();
    if (expected.isEmpty()) {
        QCOMPARE(sent, QStringList{});
    } else {
        // Only the last command must match, because a preview may send other commands before it;
        // on failure the message lists everything that was sent.
        QVERIFY2(!sent.isEmpty() && sent.last().startsWith(expected), qPrintable(sent.join(" | ")));
    }
}

void TestSoundSettingsSheet::tickFollowsItsLevelOnlyWhileFocusRuns_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("expected");  // tick commands after: down to 0, then up to 0.6
    // The tick sounds again only when focus is running; in every state, dropping the tick level to
    // zero stops it.
    QTest::newRow("focus running") << "focus" << QStringList{"tick stop", "tick play audio/tick/clocktick.mp3"};
    QTest::newRow("paused") << "paused" << QStringList{"tick stop"};
    QTest::newRow("idle") << "idle" << QStringList{"tick stop"};
}

void TestSoundSettingsSheet::tickFollowsItsLevelOnlyWhileFocusRuns() {
    QFETCH(QString, state);
    QFETCH(QStringList, expected);
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Morning", 10min), {}}};
    Harness h(args);
    if (state != "idle") h.controller->startSession();
    if (state == "paused") h.controller->togglePause();
    h.log.take();
    const SoundLevels start = h.audio->levels();
    // The four changes exercise every transition: into silence (stop), staying silent (nothing),
    // out of silence (play, but only while focus runs), and louder while already sounding
    // (nothing).
    h.controller->onSoundLevelsChanged(start.copyWith({.tick = 0.0}));
    h.controller->onSoundLevelsChanged(start.copyWith({.tick = 0.0, .voice = 0.5}));  // still silent: nothing
    h.controller->onSoundLevelsChanged(start.copyWith({.tick = 0.6}));
    h.controller->onSoundLevelsChanged(start.copyWith({.tick = 0.7}));  // already sounding: nothing new
    QStringList tickCommands;
    for (const QString& line : h.log.take()) {
        if (line.startsWith("tick stop") || line.startsWith("tick play")) tickCommands << line;
    }
    QCOMPARE(tickCommands, expected);
    // In every state the tick volume still ends at the last requested level, even when no play was
    // sent.
    QCOMPARE(h.audio->tickVolume(), 0.7);
}

void TestSoundSettingsSheet::aRunOfChangesWritesTheSettingsOnce() {
    Harness h;
    // Lets any write queued during harness setup finish first, so that `before` is the settled
    // file.
    QCoreApplication::processEvents();
    const QString before = settingsText(h);
    SoundLevels levels = h.audio->levels();
    // Five master changes 100 ms apart on the fake clock. Each change restarts the delay, so no
    // write can land in the middle of the run.
    for (double v : {0.9, 0.8, 0.7, 0.6, 0.5}) {
        levels = levels.copyWith({.master = v});
        h.controller->onSoundLevelsChanged(levels);
        h.clock.advance(100ms);
        QCoreApplication::processEvents();
    }
    QCOMPARE(h.audio->masterVolume(), 0.5);
    // The last change was followed by 100 ms in the loop; 399 ms more makes 499 ms, just under the
    // delay, and the real 50 ms wait gives the event loop time to show that nothing fires early.
    h.clock.advance(399ms);
    QTest::qWait(50);
    QCOMPARE(settingsText(h), before);  // no write during the run, none yet 499 ms after its last change
    // One more millisecond reaches 500 ms after the last change. QTRY_VERIFY then polls while the
    // deferred write lands, and that single write holds the final 0.5.
    h.clock.advance(1ms);
    QTRY_VERIFY(settingsText(h).contains("\"vol.master\":0.5"));
}

void TestSoundSettingsSheet::soundButtonShowsMuteAndOpensTheSheet() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Builds TimerScreen by hand, with its own store in a temporary folder, a fake clock and an
    // audio service that records commands, instead of using Harness.
    LocalStore store([folder] { return folder; });
    test::FakeClock clock;
    test::CommandLog log;
    AudioService audio(test::makeRecordingPlayers(log), clock);
    SessionControllerArgs args;
    args.store = &store;
    args.audio = &audio;
    SessionControllerEnvironment env;
    env.clock = &clock;
    TimerScreen screen(args, env);
    screen.resize(900, 700);
    screen.show();
    auto* button = screen.findChild<QToolButton*>("soundButton");
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("Sound settings"));
    // Captures the icon at 22 px before muting, so it can be compared with the image drawn after
    // master reaches zero.
    const QImage on = button->icon().pixmap(22).toImage();
    button->click();
    SoundSettingsSheet* sheet = openSheet(*screen.window());
    QVERIFY(sheet);
    // Setting master to 0 must reach the audio service at once and switch the button's icon.
    slider(sheet, "Master")->setValue(0);
    QCOMPARE(audio.masterVolume(), 0.0);
    const QImage off = button->icon().pixmap(22).toImage();
    QVERIFY(on != off);  // the crossed-out speaker
    BottomSheet::openOn(screen.window())->dismiss();
    QVERIFY(!BottomSheet::openOn(screen.window()));
}

void TestSoundSettingsSheet::desktopSectionChangesAreSaved_data() {
    QTest::addColumn<bool>("detectable");  // whether the desktop has an idle source
    QTest::addColumn<QString>("saved");    // the end of the settings file after the changes
    // With an idle source, picking "Off" saves awayAfterSeconds as 0. Without one there is no
    // combo and the stored 90 is kept. The expected suffix also fixes the order of the keys in the
    // file.
    QTest::newRow("away combo") << true
                                << R"("notifications":false,"awayAfterSeconds":0,"keepInPanel":false,)"
                                   R"("offerExtend":false,"pauseOnSuspend":false})";
    // Nothing to choose: the note stands in the combo's place and the stored threshold is kept as it was.
    QTest::newRow("desktop cannot tell") << false
                                         << R"("notifications":false,"awayAfterSeconds":90,"keepInPanel":false,)"
                                            R"("offerExtend":false,"pauseOnSuspend":false})";
}

void TestSoundSettingsSheet::desktopSectionChangesAreSaved() {
    QFETCH(bool, detectable);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    const QString folder = dir.path();
    LocalStore store([folder] { return folder; });
    test::FakeClock clock;
    test::CommandLog log;
    test::InputIdle idle(clock);
    AudioService audio(test::makeRecordingPlayers(log), clock);
    SessionControllerArgs args;
    args.store = &store;
    args.audio = &audio;
    // A threshold the list does not offer (set in the file by hand) is listed as it is, in its place.
    args.awayAfterSeconds = 90;
    SessionControllerEnvironment env;
    env.clock = &clock;
    // Only a detectable desktop gets an idle source; that alone decides whether the section shows
    // the combo or the note.
    if (detectable) env.idleSource = &idle;
    TimerScreen screen(args, env);
    screen.resize(480, 720);
    screen.show();
    screen.findChild<QToolButton*>("soundButton")->click();
    SoundSettingsSheet* sheet = openSheet(*screen.window());
    QVERIFY(sheet);
    auto* section = sheet->findChild<DesktopSettingsSection*>();
    QVERIFY(section);
    QComboBox* away = section->awayBox();
    auto* note = section->findChild<QLabel*>("awayUnavailableNote");
    if (detectable) {
        QVERIFY(away && away->isVisible());
        QVERIFY(!note);
        QStringList offered;
        for (int i = 0; i < away->count(); ++i) offered << away->itemText(i);
        QCOMPARE(offered,
                 (QStringList{"Off", "1 min", "90 s", "2 min", "3 min", "5 min", "10 min", "15 min", "30 min"}));
        QCOMPARE(away->currentText(), QStringLiteral("90 s"));
    } else {
        QVERIFY(!away);
        QVERIFY(section->findChildren<QComboBox*>().isEmpty());
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("This desktop does not tell Pestrel when you are away."));
    }
    // All four boxes start checked, so the single clicks below turn each one off.
    QVERIFY(section->notificationsBox()->isChecked());
    QVERIFY(section->keepInPanelBox()->isChecked());
    QVERIFY(section->offerExtendBox()->isChecked());
    QVERIFY(section->pauseOnSuspendBox()->isChecked());
    QCOMPARE(section->pauseOnSuspendBox()->text(), QStringLiteral("Pause when the computer sleeps"));
    // Screenshots are taken only when PESTREL_SCREENSHOT_DIR is set and not empty; the file name
    // shows which desktop case was drawn.
    if (const QByteArray shots = qgetenv("PESTREL_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // Drawn as the app draws it: its palette and style sheet, for this picture only.
        const QPalette plain = QApplication::palette();
        QApplication::setPalette(Theme::palette());
        qApp->setStyleSheet(Theme::styleSheet());
        QTest::qWait(600);  // the sheet slides in
        screen.window()->grab().save(QString::fromLocal8Bit(shots) +
                                     (detectable ? "/sound-sheet-desktop.png" : "/sound-sheet-desktop-no-away.png"));
        // Restores the plain style sheet and palette, so the rest of the test runs as it would
        // without screenshots.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(plain);
    }

    section->notificationsBox()->click();
    section->keepInPanelBox()->click();
    section->offerExtendBox()->click();
    section->pauseOnSuspendBox()->click();
    // Index 0 is "Off", which the controller stores as 0 seconds.
    if (away) away->setCurrentIndex(0);
    QVERIFY(!screen.controller().notificationsOn());
    QVERIFY(!screen.controller().keepInPanel());
    QVERIFY(!screen.controller().offerExtend());
    QVERIFY(!screen.controller().pauseOnSuspend());
    QCOMPARE(screen.controller().awayAfterSeconds(), std::int64_t{detectable ? 0 : 90});
    // The settings write is deferred, so QTRY_VERIFY polls first until the file exists, then until
    // it ends with the expected keys.
    QTRY_VERIFY(QFile(folder + "/settings.json").exists());
    QTRY_VERIFY([&] {
        QFile file(folder + "/settings.json");
        return file.open(QIODevice::ReadOnly) && file.readAll().endsWith(saved.toUtf8());
    }());

    // Music during rests: off until chosen, then saved after the keys above.
    QCOMPARE(section->musicBox()->text(), QStringLiteral("Pause music during rests"));
    QVERIFY(!section->musicBox()->isChecked());
    section->musicBox()->click();
    QVERIFY(screen.controller().musicFollowsSegments());
    // The saved musicFollowsSegments key appears between offerExtend and pauseOnSuspend, so the
    // check matches that order.
    QTRY_VERIFY([&] {
        QFile file(folder + "/settings.json");
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().endsWith(R"("offerExtend":false,"musicFollowsSegments":true,"pauseOnSuspend":false})");
    }());
}

// The box is offered where the desktop has a do-not-disturb and its change is saved; where there is none it is
// greyed out with the reason under it.
void TestSoundSettingsSheet::doNotDisturbBoxFollowsTheDesktop_data() {
    QTest::addColumn<bool>("reachable");
    QTest::newRow("desktop has one") << true;
    QTest::newRow("desktop has none") << false;
}

void TestSoundSettingsSheet::doNotDisturbBoxFollowsTheDesktop() {
    QFETCH(bool, reachable);
    QTemporaryDir dir;
    const QString folder = dir.path();
    LocalStore store([folder] { return folder; });
    test::FakeClock clock;
    test::CommandLog log;
    AudioService audio(test::makeRecordingPlayers(log), clock);
    SessionControllerArgs args;
    args.store = &store;
    args.audio = &audio;
    SessionControllerEnvironment env;
    env.clock = &clock;
    TimerScreen screen(args, env);
    // Reachability is set before the screen is shown, so the section is built with the box already
    // enabled or disabled.
    screen.controller().setDoNotDisturbReachable(reachable);
    screen.resize(480, 720);
    screen.show();
    screen.findChild<QToolButton*>("soundButton")->click();
    SoundSettingsSheet* sheet = openSheet(*screen.window());
    QVERIFY(sheet);
    auto* section = sheet->findChild<DesktopSettingsSection*>();
    QVERIFY(section);
    QCheckBox* box = section->doNotDisturbBox();
    QCOMPARE(box->text(), QStringLiteral("Do not disturb while focus runs"));
    // The box starts checked in both cases; when the desktop has no do-not-disturb it is only
    // disabled, with the note below it.
    QVERIFY(box->isChecked());
    QCOMPARE(box->isEnabled(), reachable);
    auto* note = section->findChild<QLabel*>("doNotDisturbNote");
    // The note exists only when the desktop has no reachable do-not-disturb; that case stops after
    // checking the note's text, because a disabled box cannot be clicked.
    QCOMPARE(note != nullptr, !reachable);
    if (!reachable) {
        QCOMPARE(note->text(), QStringLiteral("This desktop has no do-not-disturb Pestrel can reach."));
        return;
    }
    // Unchecking turns the setting off in the controller at once and, after the deferred write,
    // leaves doNotDisturb false as the last key in the file.
    box->click();
    QVERIFY(!screen.controller().doNotDisturb());
    QTRY_VERIFY([&] {
        QFile file(folder + "/settings.json");
        return file.open(QIODevice::ReadOnly) && file.readAll().endsWith(R"("doNotDisturb":false})");
    }());
}

QTEST_MAIN(TestSoundSettingsSheet)
#include "tst_sound_settings_sheet.moc"
