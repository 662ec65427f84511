// GNOME's do-not-disturb on a real GNOME Shell: headless, with buses of its own (tests/support/gnome-session).
// The Shell keeps its settings in a key file (GSETTINGS_BACKEND=keyfile) under the session's home; this process
// uses the same file, and the setting is read back through the `gsettings` command and through the Shell itself
// while a focus window runs and after it ends.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "presence/desktop_presence.h"
#include "presence/do_not_disturb.h"
#include "support/compositor_session.h"
#include "support/screen_harness.h"

using namespace pestrel;
using namespace std::chrono_literals;
using pestrel::test::CompositorSession;

class TestDoNotDisturbGnome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showBannersFollowsTheFocusWindows();

private:
    // "true" or "false" as `gsettings get` prints it for the session's user.
    QString showBanners();
    // The value as the Shell's own settings object has it.
    QString showBannersInTheShell();

    std::unique_ptr<CompositorSession> session_;
};

void TestDoNotDisturbGnome::initTestCase() {
    session_ =
        std::make_unique<CompositorSession>(QStringLiteral(PESTREL_GNOME_SESSION_SCRIPT), QStringLiteral("GNOME"));
    QVERIFY2(session_->ok(), qPrintable(session_->error()));
    // The session user's settings are this process's too. GLib reads where they live once, at first use, which
    // nothing in this process has made yet.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(session_->value(QStringLiteral("HOME")) + QStringLiteral("/.config")));
    qputenv("GSETTINGS_BACKEND", "keyfile");
    QCOMPARE(showBanners(), QStringLiteral("true"));
    // The Shell hands the notification service to a helper it starts on the bus.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")),
        30000);
}

QString TestDoNotDisturbGnome::showBanners() {
    QProcess gsettings;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("HOME"), session_->value(QStringLiteral("HOME")));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    gsettings.setProcessEnvironment(env);
    gsettings.start(
        QStringLiteral("gsettings"),
        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")});
    if (!gsettings.waitForFinished(30000)) return QStringLiteral("(gsettings did not answer)");
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

QString TestDoNotDisturbGnome::showBannersInTheShell() {
    QString out;
    session_->command(QStringLiteral("eval"),
                      {QStringLiteral("new imports.gi.Gio.Settings({schema_id: "
                                      "'org.gnome.desktop.notifications'}).get_boolean('show-banners')")},
                      &out);
    return out.trimmed();
}

// Off while focus runs and back on when it ends, seen by the gsettings command and by the Shell; what the Shell
// reports as its notification server is what Pestrel chose by.
void TestDoNotDisturbGnome::showBannersFollowsTheFocusWindows() {
    QTemporaryDir data;
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.readyFocusSeconds = 60;
    args.readyRestSeconds = 30;
    args.readyWindows = 2;
    test::Harness h(args);
    auto doNotDisturb = std::make_unique<DoNotDisturb>(data.path());
    QVERIFY(doNotDisturb->available());
    DesktopPresence presence(*h.controller, nullptr);
    presence.followDoNotDisturb(doNotDisturb.get());

    h.controller->startSession();
    QTRY_VERIFY(doNotDisturb->holding());
    QCOMPARE(showBanners(), QStringLiteral("false"));
    QTRY_COMPARE_WITH_TIMEOUT(showBannersInTheShell(), QStringLiteral("(true, 'false')"), 20000);
    QFile state(data.filePath(QString::fromLatin1(DoNotDisturb::kStateFileName)));
    QVERIFY(state.open(QIODevice::ReadOnly));
    QCOMPARE(state.readAll(), QByteArray(R"({"backend":"gnome","before":false})"));

    // The focus window runs out: banners are back before the rest begins.
    h.run(60s);
    QTRY_COMPARE(h.controller->segmentKind(), SegmentKind::rest);
    QVERIFY(!doNotDisturb->holding());
    QCOMPARE(showBanners(), QStringLiteral("true"));
    QTRY_COMPARE_WITH_TIMEOUT(showBannersInTheShell(), QStringLiteral("(true, 'true')"), 20000);
    QVERIFY(!QFile::exists(state.fileName()));

    // The second focus window, and Pestrel quitting during it.
    h.run(30s);
    QTRY_VERIFY(doNotDisturb->holding());
    QCOMPARE(showBanners(), QStringLiteral("false"));
    doNotDisturb.reset();
    QCOMPARE(showBanners(), QStringLiteral("true"));
}

QTEST_MAIN(TestDoNotDisturbGnome)

#include "tst_do_not_disturb_gnome.moc"
