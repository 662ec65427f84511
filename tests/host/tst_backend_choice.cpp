// The backend choice at start-up: which backend each kind of session gets, what PESTREL_WINDOW_SYSTEM forces, and
// when the result cannot see the session's windows. Backends are stand-ins that open or refuse as a row says.

#include "host/backend_choice.h"
#include "support/fake_window_system.h"

#include <QTest>

using namespace pestrel;

// Test slots for chooseBackend and availableBackends. The class holds no fields, so no state
// carries from one slot to the next.
class TestBackendChoice final : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void buildHasEveryFamilyInOrder();
    void desktopBackendsAskOnlyTheirDesktop_data();
    void desktopBackendsAskOnlyTheirDesktop();
};

void TestBackendChoice::choice_data() {
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("forced");
    QTest::addColumn<bool>("wlrootsOpens");
    QTest::addColumn<bool>("x11Opens");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("watches");
    QTest::addColumn<QString>("tried");   // backends asked to open, in order
    QTest::addColumn<QString>("reason");  // a part of the logged reason

    QTest::newRow("X11 session") << "x11"
                                 << ""
                                 << ":0"
                                 << "" << true << true << "x11" << true << "x11"
                                 << "X11 session";
    // With no session type, a set X display is enough for the logged reason to call it an X11
    // session.
    QTest::newRow("X11 display without a session type") << ""
                                                        << ""
                                                        << ":0"
                                                        << "" << true << true << "x11" << true << "x11"
                                                        << "X11 session";
    // With both a socket and a display, wlroots is asked first. Because it opens, x11 is never
    // tried.
    QTest::newRow("wlroots compositor with XWayland") << "wayland"
                                                      << "wayland-1"
                                                      << ":0"
                                                      << "" << true << true << "wlroots" << true << "wlroots"
                                                      << "Wayland session";
    // A session type of wayland alone sends the choice to wlroots, even when no socket is named.
    QTest::newRow("login says Wayland, no socket named") << "wayland"
                                                         << ""
                                                         << ""
                                                         << "" << true << false << "wlroots" << true << "wlroots"
                                                         << "Wayland session";
    QTest::newRow("compositor without a supported protocol, XWayland there")
        << "wayland"
        << "wayland-0"
        << ":0"
        << "" << false << true << "none" << false << "wlroots"
        << "offers no window protocol Pestrel supports (wlroots: refused)";
    QTest::newRow("nothing to connect to") << "tty"
                                           << ""
                                           << ""
                                           << "" << true << true << "none" << false << ""
                                           << "no Wayland or X11 display";
    // x11 is asked and refuses, so the choice ends at none with a reason that says the session
    // cannot be watched.
    QTest::newRow("X11 display that does not open") << ""
                                                    << ""
                                                    << ":9"
                                                    << "" << true << false << "none" << false << "x11"
                                                    << "cannot be watched";
    // Forcing x11 inside Wayland still opens it. The chosen system then reports that it does not
    // watch the session.
    QTest::newRow("forced X11 inside Wayland sees XWayland alone") << "wayland"
                                                                   << "wayland-1"
                                                                   << ":0"
                                                                   << "x11" << true << true << "x11" << false << "x11"
                                                                   << "cannot see this session's windows";
    QTest::newRow("forced X11 in an X11 session") << "x11"
                                                  << ""
                                                  << ":0"
                                                  << "x11" << true << true << "x11" << true << "x11"
                                                  << "forced by PESTREL_WINDOW_SYSTEM";
    // A forced name matches in any letter case, so "X11" picks x11.
    QTest::newRow("forced name in capitals") << "x11"
                                             << ""
                                             << ":0"
                                             << "X11" << true << true << "x11" << true << "x11"
                                             << "forced";
    // A forced backend that refuses leads to none, not to x11, even though x11 would open here.
    QTest::newRow("forced backend that cannot serve") << "x11"
                                                      << ""
                                                      << ":0"
                                                      << "wlroots" << false << true << "none" << false << "wlroots"
                                                      << "but wlroots cannot serve it: refused";
    // Forcing none is the one row where the none entry's own open runs, so `tried` reads "none".
    QTest::newRow("forced none") << "wayland"
                                 << "wayland-1"
                                 << ""
                                 << "none" << true << true << "none" << false << "none"
                                 << "forced";
    // An unknown forced name is logged along with the valid names and then ignored, so the result
    // matches the plain X11 session row.
    QTest::newRow("forced unknown name, chosen as usual")
        << "x11"
        << ""
        << ":0"
        << "mutter" << true << true << "x11" << true << "x11"
        << "PESTREL_WINDOW_SYSTEM=mutter names no backend (wlroots, x11, none)";
}

void TestBackendChoice::choice() {
    QFETCH(QString, sessionType);
    QFETCH(QString, wayland);
    QFETCH(QString, display);
    QFETCH(QString, forced);
    QFETCH(bool, wlrootsOpens);
    QFETCH(bool, x11Opens);
    QFETCH(QString, chosen);
    QFETCH(bool, watches);
    QFETCH(QString, tried);
    QFETCH(QString, reason);

    QStringList opened;
    const auto backend = [&](const char* name, WindowBackend::Kind kind, bool opens) {
        return WindowBackend{name, kind, [&opened, name, opens](const SessionEnvironment&, std::string& why) {
                                 opened.append(QString::fromLatin1(name));
                                 std::unique_ptr<WindowSystem> system;
                                 if (opens) system = std::make_unique<FakeWindowSystem>();
                                 why = opens ? "" : "refused";
                                 return system;
                             }};
    };
    // wlroots comes before x11 in this list, and the none entry comes last.
    const std::vector<WindowBackend> backends{
        backend("wlroots", WindowBackend::Kind::waylandNative, wlrootsOpens),
        backend("x11", WindowBackend::Kind::x11, x11Opens),
        WindowBackend{"none", WindowBackend::Kind::none,
                      [&opened](const SessionEnvironment&, std::string&) {
                          opened.append(QStringLiteral("none"));
                          return createNullWindowSystem();
                      }},
    };
    // The desktop is fixed to "sway", so no desktop's own rule applies in these rows. The last
    // field is the forced name.
    const SessionEnvironment session{sessionType.toStdString(), "sway", wayland.toStdString(), display.toStdString(),
                                     forced.toStdString()};

    const BackendChoice choice = chooseBackend(session, backends);
    // Every row expects a system, including the rows whose name is "none".
    QVERIFY(choice.system);
    QCOMPARE(QString::fromStdString(choice.name), chosen);
    QCOMPARE(choice.system->watchesSession(), watches);
    QCOMPARE(opened.join(QLatin1Char(',')), tried);
    // The reason only has to contain the row's fragment. On failure, the whole reason is printed.
    QVERIFY2(choice.reason.find(reason.toStdString()) != std::string::npos, choice.reason.c_str());
}

// This is the real build's list, checked for both membership and order.
void TestBackendChoice::buildHasEveryFamilyInOrder() {
    QStringList names;
    for (const auto& backend : availableBackends()) names.append(QString::fromStdString(backend.name));
    QCOMPARE(names, (QStringList{"wlroots", "kwin", "gnome", "x11", "none"}));
}

// The KDE and GNOME backends go by XDG_CURRENT_DESKTOP (a list; any letter case) before they ask the bus; a session
// that names no desktop asks the bus. (Here no KWin or Shell answers, so none of them opens.)
void TestBackendChoice::desktopBackendsAskOnlyTheirDesktop_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("kwinAsks");
    QTest::addColumn<bool>("gnomeAsks");
    QTest::newRow("KDE") << "KDE" << true << false;
    QTest::newRow("GNOME") << "GNOME" << false << true;
    QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << false << true;
    QTest::newRow("lower case") << "kde" << true << false;
    // "KDE-like" makes neither backend ask, so a desktop name must match a whole entry, not just
    // begin with one.
    QTest::newRow("a desktop named like one") << "KDE-like" << false << false;
    QTest::newRow("sway") << "sway" << false << false;
    // An empty XDG_CURRENT_DESKTOP makes both backends ask the bus.
    QTest::newRow("no desktop named") << "" << true << true;
}

void TestBackendChoice::desktopBackendsAskOnlyTheirDesktop() {
    QFETCH(QString, desktop);
    QFETCH(bool, kwinAsks);
    QFETCH(bool, gnomeAsks);
    // No X display and no forced name are given, so only the desktop field varies between rows.
    const SessionEnvironment session{"wayland", desktop.toStdString(), "wayland-0", "", ""};
    for (const auto& backend : availableBackends()) {
        // Only kwin and gnome are tested here. The other backends do not depend on the desktop
        // name.
        if (backend.name != "kwin" && backend.name != "gnome") continue;
        std::string why;
        // No KWin or Shell answers during the test, so both backends are expected to refuse in
        // every row.
        QVERIFY(!backend.open(session, why));
        // A backend that skipped the bus because the desktop is not its own says so with "not a "
        // in `why`. Any other refusal counts as having asked. For example, with "ubuntu:GNOME",
        // kwin's reason contains "not a " and gnome's does not.
        const bool asked = why.find("not a ") == std::string::npos;
        QVERIFY2(asked == (backend.name == "kwin" ? kwinAsks : gnomeAsks), (backend.name + ": " + why).c_str());
    }
}

// The test runs without a GUI application, since no window is shown.
QTEST_GUILESS_MAIN(TestBackendChoice)
#include "tst_backend_choice.moc"
