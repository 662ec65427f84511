// The X11 backend against a real X server with a real window manager (run under scripts/test-env): xterm and
// xlogo windows driven with xdotool, and windows this test creates itself with exact (also malformed) properties.

#include "host/x11/x11_window_system.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <xcb/xcb.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

using namespace pestrel;

namespace {

// One property a test window carries: name, type, format and raw value bytes.
struct Prop {
    QByteArray name;
    QByteArray type;
    int format = 8;
    QByteArray data;
};

QByteArray longs(std::initializer_list<std::uint32_t> values) {
    QByteArray data;
    for (const std::uint32_t v : values) {
        data.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }
    return data;
}

QByteArray icon(std::uint32_t side, std::uint32_t argb) {
    QByteArray data = longs({side, side});
    for (std::uint32_t i = 0; i < side * side; ++i) {
        data += longs({argb});
    }
    return data;
}

Prop wmClass(const QByteArray& instance, const QByteArray& className) {
    return {"WM_CLASS", "STRING", 8, instance + '\0' + className + '\0'};
}
Prop utf8Name(const QByteArray& title) {
    return {"_NET_WM_NAME", "UTF8_STRING", 8, title};
}
Prop pidProp(std::int64_t pid) {
    return {"_NET_WM_PID", "CARDINAL", 32, longs({std::uint32_t(pid)})};
}
// A window type list, given by atom names separated by commas (resolved when the property is set).
Prop typeProp(const QByteArray& names) {
    return {"_NET_WM_WINDOW_TYPE", "ATOM", 32, names};
}

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

std::optional<WindowEntry> entryOf(const std::vector<WindowEntry>& entries, std::uint32_t number) {
    for (const WindowEntry& e : entries) {
        if (e.number == std::int64_t{number}) {
            return e;
        }
    }
    return std::nullopt;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Prop>)

class TestX11WindowSystem final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowSystem> ws_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::vector<QProcess*> processes_;
    // Stand-in processes whose pids test windows claim through _NET_WM_PID.
    QProcess* helperA_ = nullptr;
    QProcess* helperB_ = nullptr;
    // Real client windows.
    std::uint32_t termA_ = 0;
    std::uint32_t termB_ = 0;
    std::uint32_t logo_ = 0;
    std::array<std::int64_t, 3> pids_{};  // of termA_, termB_, logo_

    xcb_atom_t atom(const QByteArray& name) {
        auto* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    void setProperty(xcb_window_t window, const Prop& prop) {
        QByteArray data = prop.data;
        if (prop.type == "ATOM") {
            data.clear();
            for (const QByteArray& name : prop.data.split(',')) {
                data += longs({atom(name)});
            }
        }
        const int unit = prop.format / 8;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(prop.name), atom(prop.type),
                            std::uint8_t(prop.format), std::uint32_t(data.size() / unit), data.constData());
    }

    // A 200 x 120 window whose left half is red and right half blue, drawn by the server as its background.
    xcb_window_t createWindow(const QList<Prop>& props, bool map = true) {
        const xcb_window_t window = xcb_generate_id(c_);
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        xcb_create_pixmap(c_, screen_->root_depth, pixmap, screen_->root, 200, 120);
        xcb_create_gc(c_, gc, pixmap, XCB_GC_FOREGROUND, &kRed);
        const xcb_rectangle_t left{0, 0, 100, 120};
        xcb_poly_fill_rectangle(c_, pixmap, gc, 1, &left);
        xcb_change_gc(c_, gc, XCB_GC_FOREGROUND, &kBlue);
        const xcb_rectangle_t right{100, 0, 100, 120};
        xcb_poly_fill_rectangle(c_, pixmap, gc, 1, &right);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, 100, 100, 200, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_free_gc(c_, gc);
        xcb_free_pixmap(c_, pixmap);
        for (const Prop& prop : props) {
            setProperty(window, prop);
        }
        if (map) {
            xcb_map_window(c_, window);
        }
        sync();
        return window;
    }

    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(c_, window);
        sync();
    }

    QProcess* start(const QString& program, const QStringList& args) {
        auto* process = new QProcess(this);
        process->start(program, args);
        if (!process->waitForStarted(5000)) {
            qFatal("cannot start %s", qPrintable(program));
        }
        processes_.push_back(process);
        return process;
    }

    // The on-screen window of that process, once the window manager has taken it on.
    void waitForWindowOf(std::int64_t pid, std::uint32_t& found) {
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const WindowEntry& e : ws_->onScreenWindows()) {
                    if (e.ownerPid == pid && e.number) {
                        found = std::uint32_t(*e.number);
                        return true;
                    }
                }
                return false;
            }(),
            10000);
    }

    bool listed(std::uint32_t number) { return entryOf(ws_->onScreenWindows(), number).has_value(); }

    void waitListed(std::uint32_t number) { QTRY_VERIFY_WITH_TIMEOUT(listed(number), 10000); }

    // Our real windows in the order onScreenWindows gives them.
    std::vector<std::uint32_t> realOrder() {
        std::vector<std::uint32_t> order;
        for (const WindowEntry& e : ws_->onScreenWindows()) {
            if (e.number == termA_ || e.number == termB_ || e.number == logo_) {
                order.push_back(std::uint32_t(*e.number));
            }
        }
        return order;
    }

    static void xdotool(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    }

    static QString id(std::uint32_t window) { return QString::number(window); }

    void activate(std::uint32_t window) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(window)});
    }

    // The absolute position and size xwininfo reports for a window.
    static QRectF xwininfoRect(std::uint32_t window) {
        QProcess p;
        p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
        p.waitForFinished(10000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        auto value = [&](const char* key) {
            const auto m = QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)")).match(out);
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
    }

private slots:
    void initTestCase() {
        ws_ = createX11WindowSystem();
        QVERIFY2(ws_, "no X display: run under scripts/test-env");
        int screen = 0;
        c_ = xcb_connect(nullptr, &screen);
        QVERIFY(!xcb_connection_has_error(c_));
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen; ++i) {
            xcb_screen_next(&it);
        }
        screen_ = it.data;
        QCOMPARE(screen_->root_depth, std::uint8_t{24});

        helperA_ = start(QStringLiteral("sleep"), {QStringLiteral("600")});
        helperB_ = start(QStringLiteral("sleep"), {QStringLiteral("600")});
        const QProcess* a = start(QStringLiteral("xterm"),
                                  {QStringLiteral("-name"), QStringLiteral("pestrelterm"), QStringLiteral("-class"),
                                   QStringLiteral("PestrelTermA"), QStringLiteral("-title"), QStringLiteral("Alpha"),
                                   QStringLiteral("-geometry"), QStringLiteral("60x20+40+40")});
        const QProcess* b = start(QStringLiteral("xterm"),
                                  {QStringLiteral("-name"), QStringLiteral("pestrelterm"), QStringLiteral("-class"),
                                   QStringLiteral("PestrelTermB"), QStringLiteral("-title"), QStringLiteral("Beta"),
                                   QStringLiteral("-geometry"), QStringLiteral("60x20+300+200")});
        const QProcess* logo =
            start(QStringLiteral("xlogo"),
                  {QStringLiteral("-name"), QStringLiteral("pestrellogo"), QStringLiteral("-title"),
                   QStringLiteral("Logo"), QStringLiteral("-geometry"), QStringLiteral("240x180+500+300")});
        pids_ = {a->processId(), b->processId(), logo->processId()};
        waitForWindowOf(pids_[0], termA_);
        waitForWindowOf(pids_[1], termB_);
        waitForWindowOf(pids_[2], logo_);
        QVERIFY(termA_ && termB_ && logo_);
    }

    void cleanupTestCase() {
        for (QProcess* p : processes_) {
            p->kill();
            p->waitForFinished(5000);
        }
        if (c_) {
            xcb_disconnect(c_);
        }
    }

    // The listing runs front to back and the frontmost application follows the active window.
    void followsActivationAndRaising() {
        const std::map<std::uint32_t, QString> classes = {{termA_, QStringLiteral("PestrelTermA")},
                                                          {termB_, QStringLiteral("PestrelTermB")},
                                                          {logo_, QStringLiteral("XLogo")}};
        for (const std::uint32_t window : {termA_, logo_, termB_, termA_}) {
            activate(window);
            QTRY_COMPARE(realOrder().front(), window);
            // The window manager sets the active window on its own time.
            QTRY_COMPARE(ws_->frontmostApplication().value_or(RunningApplication{}).bundleId,
                         std::optional<std::string>(classes.at(window).toStdString()));
            QCOMPARE(std::optional<std::int32_t>(ws_->frontmostApplication()->pid), ws_->windowOwnerPid(window));
        }
        QCOMPARE(realOrder().size(), std::size_t{3});
        // Raising without activating reorders the list but leaves the frontmost application alone.
        xdotool({QStringLiteral("windowraise"), id(logo_)});
        QTRY_COMPARE(realOrder().front(), logo_);
        QCOMPARE(ws_->frontmostApplication()->bundleId, std::optional<std::string>("PestrelTermA"));
    }

    void describesRealWindows_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("title");
        QTest::newRow("xterm") << 0 << "PestrelTermA"
                               << "Alpha";
        QTest::newRow("second xterm") << 1 << "PestrelTermB"
                                      << "Beta";
        QTest::newRow("xlogo") << 2 << "XLogo"
                               << "Logo";
    }
    void describesRealWindows() {
        QFETCH(int, which);
        QFETCH(QString, className);
        QFETCH(QString, title);
        const std::uint32_t window = std::array{termA_, termB_, logo_}[std::size_t(which)];
        const auto entry = entryOf(ws_->onScreenWindows(), window);
        QVERIFY(entry);
        QCOMPARE(entry->layer, std::optional<std::int64_t>(0));
        QCOMPARE(QString::fromStdString(entry->ownerName.value_or("")), className);
        QCOMPARE(entry->ownerPid, std::optional<std::int64_t>(pids_[std::size_t(which)]));
        QVERIFY(entry->bounds);
        const QRectF expected = xwininfoRect(window);
        QCOMPARE(QRectF(entry->bounds->x, entry->bounds->y, entry->bounds->width, entry->bounds->height), expected);

        const auto app = ws_->runningApplication(std::int32_t(*entry->ownerPid));
        QVERIFY(app);
        QCOMPARE(QString::fromStdString(app->bundleId.value_or("")), className);
        QCOMPARE(QString::fromStdString(app->localizedName.value_or("")), className);
        QVERIFY(app->regular);

        const auto axWindows = ws_->accessibilityWindows(std::int32_t(*entry->ownerPid));
        QCOMPARE(axWindows.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(axWindows[0].title.value_or("")), title);
        QCOMPARE(axWindows[0].frame, entry->bounds);
    }

    // Names, owners and layers of windows with exact (and damaged) properties.
    void describesCreatedWindows_data() {
        QTest::addColumn<QList<Prop>>("props");
        QTest::addColumn<qint64>("pid");  // expected owner
        QTest::addColumn<QString>("ownerName");
        QTest::addColumn<QString>("bundleId");  // null: none
        QTest::addColumn<qint64>("layer");      // -1: not listed
        QTest::addColumn<bool>("regular");

        const qint64 self = getpid();
        const qint64 helper = helperA_->processId();
        const QString comm = QStringLiteral("tst_x11_window_");  // the kernel keeps 15 bytes of the name
        QTest::newRow("class and pid") << QList<Prop>{wmClass("inst", "Klass"), pidProp(helper)} << helper << "Klass"
                                       << "Klass" << qint64(0) << true;
        QTest::newRow("no pid property: pid of the connection")
            << QList<Prop>{wmClass("inst", "Klass")} << self << "Klass"
            << "Klass" << qint64(0) << true;
        QTest::newRow("pid zero") << QList<Prop>{wmClass("i", "K"), pidProp(0)} << self << "K"
                                  << "K" << qint64(0) << true;
        QTest::newRow("pid of wrong format")
            << QList<Prop>{wmClass("i", "K"), Prop{"_NET_WM_PID", "CARDINAL", 16, QByteArray("\x01\x02", 2)}} << self
            << "K"
            << "K" << qint64(0) << true;
        QTest::newRow("pid beyond int32") << QList<Prop>{wmClass("i", "K"), pidProp(0x80000000u)} << self << "K"
                                          << "K" << qint64(0) << true;
        QTest::newRow("no class: process name") << QList<Prop>{} << self << comm << QString() << qint64(0) << true;
        QTest::newRow("instance only") << QList<Prop>{Prop{"WM_CLASS", "STRING", 8, "lonely"}} << self << comm
                                       << QString() << qint64(0) << true;
        QTest::newRow("class of wrong format") << QList<Prop>{Prop{"WM_CLASS", "STRING", 32, longs({0x41414141})}}
                                               << self << comm << QString() << qint64(0) << true;
        QTest::newRow("huge class") << QList<Prop>{wmClass("i", QByteArray(100000, 'k'))} << self << comm << QString()
                                    << qint64(0) << true;
        // Window types decide the layer and whether the owner counts as a regular application.
        auto typed = [&](const QByteArray& types) {
            return QList<Prop>{wmClass("i", "K"), typeProp(types), pidProp(helper)};
        };
        QTest::newRow("dialog") << typed("_NET_WM_WINDOW_TYPE_DIALOG") << helper << "K"
                                << "K" << qint64(0) << true;
        QTest::newRow("utility") << typed("_NET_WM_WINDOW_TYPE_UTILITY") << helper << "K"
                                 << "K" << qint64(3) << false;
        QTest::newRow("unknown type first") << typed("_PESTREL_NO_SUCH_TYPE,_NET_WM_WINDOW_TYPE_DOCK") << helper << "K"
                                            << "K" << qint64(20) << false;
        QTest::newRow("unknown type") << typed("_PESTREL_NO_SUCH_TYPE") << helper << "K"
                                      << "K" << qint64(0) << true;
        QTest::newRow("desktop") << typed("_NET_WM_WINDOW_TYPE_DESKTOP") << helper << "K"
                                 << "K" << qint64(-1) << false;
    }
    void describesCreatedWindows() {
        QFETCH(QList<Prop>, props);
        QFETCH(qint64, pid);
        QFETCH(QString, ownerName);
        QFETCH(QString, bundleId);
        QFETCH(qint64, layer);
        QFETCH(bool, regular);
        const xcb_window_t window = createWindow(props);
        auto cleanup = qScopeGuard([&] { destroyWindow(window); });
        QTRY_VERIFY_WITH_TIMEOUT(ws_->captureWindow(window).has_value(), 10000);  // managed and mapped
        QCOMPARE(ws_->windowOwnerPid(window), std::optional<std::int32_t>(std::int32_t(pid)));

        const auto entry = entryOf(ws_->onScreenWindows(), window);
        QCOMPARE(entry.has_value(), layer >= 0);
        if (entry) {
            QCOMPARE(entry->layer, std::optional<std::int64_t>(layer));
            QCOMPARE(entry->ownerPid, std::optional<std::int64_t>(pid));
            QCOMPARE(QString::fromStdString(entry->ownerName.value_or("")), ownerName);
            QCOMPARE(entry->bounds->width, 200.0);
            QCOMPARE(entry->bounds->height, 120.0);
        }
        if (pid != getpid()) {  // the test's own pid also owns other windows
            const auto app = ws_->runningApplication(std::int32_t(pid));
            QVERIFY(app);
            QCOMPARE(app->bundleId.has_value(), !bundleId.isNull());
            QCOMPARE(QString::fromStdString(app->bundleId.value_or("")), bundleId);
            QCOMPARE(QString::fromStdString(app->localizedName.value_or("")), ownerName);
            QCOMPARE(app->regular, regular);
        }
        const auto apps = ws_->runningApplications();
        QCOMPARE(std::count_if(apps.begin(), apps.end(), [&](const RunningApplication& a) { return a.pid == pid; }),
                 1);  // one entry per process, however many windows it has
    }

    void readsTitles_data() {
        QTest::addColumn<QList<Prop>>("props");
        QTest::addColumn<QString>("title");  // null: none

        const QString longTitle = QStringLiteral(u"Überlänge ") + QStringLiteral(u"ÄÖÜ✓").repeated(5000);
        QTest::newRow("utf8") << QList<Prop>{utf8Name(QStringLiteral(u"Grüße, Ωmega ✓").toUtf8())}
                              << QStringLiteral(u"Grüße, Ωmega ✓");
        QTest::newRow("very long") << QList<Prop>{utf8Name(longTitle.toUtf8())} << longTitle;
        QTest::newRow("invalid utf8") << QList<Prop>{utf8Name("bad\xff"
                                                              "byte")}
                                      << QStringLiteral(u"bad\uFFFDbyte");
        QTest::newRow("latin1 WM_NAME") << QList<Prop>{Prop{"WM_NAME", "STRING", 8, "caf\xe9"}}
                                        << QStringLiteral(u"café");
        QTest::newRow("net name preferred")
            << QList<Prop>{Prop{"WM_NAME", "STRING", 8, "old"}, utf8Name("new")} << "new";
        QTest::newRow("net name of wrong type")
            << QList<Prop>{Prop{"WM_NAME", "STRING", 8, "plain"}, Prop{"_NET_WM_NAME", "CARDINAL", 32, longs({7})}}
            << "plain";
        QTest::newRow("no name") << QList<Prop>{} << QString();
    }
    void readsTitles() {
        QFETCH(QList<Prop>, props);
        QFETCH(QString, title);
        props.append(pidProp(helperB_->processId()));
        const xcb_window_t window = createWindow(props);
        auto cleanup = qScopeGuard([&] { destroyWindow(window); });
        waitListed(window);
        const auto windows = ws_->accessibilityWindows(std::int32_t(helperB_->processId()));
        QCOMPARE(windows.size(), std::size_t{1});
        QCOMPARE(windows[0].title.has_value(), !title.isNull());
        QCOMPARE(QString::fromStdString(windows[0].title.value_or("")), title);
        QVERIFY(windows[0].frame);
        QCOMPARE(windows[0].frame->width, 200.0);
    }

    // The largest icon of any of the application's windows; damaged icon data gives what can be trusted. (A window
    // with no usable icon at all cannot be shown here: openbox then gives it a default icon of its own.)
    void readsIcons_data() {
        QTest::addColumn<QList<Prop>>("first");
        QTest::addColumn<QList<Prop>>("second");  // a second window of the same process, if not empty
        QTest::addColumn<int>("side");
        QTest::addColumn<unsigned>("pixel");

        const Prop small{"_NET_WM_ICON", "CARDINAL", 32, icon(16, 0xFF00FF00)};
        const Prop large{"_NET_WM_ICON", "CARDINAL", 32, icon(16, 0xFF00FF00) + icon(32, 0x80FF0000)};
        QTest::newRow("largest of one window") << QList<Prop>{large} << QList<Prop>{} << 32 << 0x80FF0000u;
        QTest::newRow("largest across windows") << QList<Prop>{small} << QList<Prop>{large} << 32 << 0x80FF0000u;
        QTest::newRow("overrun after a good icon")
            << QList<Prop>{Prop{"_NET_WM_ICON", "CARDINAL", 32, icon(16, 0xFF00FF00) + longs({512, 512, 1})}}
            << QList<Prop>{} << 16 << 0xFF00FF00u;
    }
    void readsIcons() {
        QFETCH(QList<Prop>, first);
        QFETCH(QList<Prop>, second);
        QFETCH(int, side);
        QFETCH(unsigned, pixel);
        const std::int32_t pid = std::int32_t(helperA_->processId());
        std::vector<xcb_window_t> windows;
        for (QList<Prop> props : {first, second}) {
            if (!props.isEmpty()) {
                props.append(pidProp(pid));
                windows.push_back(createWindow(props));
            }
        }
        auto cleanup = qScopeGuard([&] {
            for (const xcb_window_t window : windows) {
                destroyWindow(window);
            }
        });
        for (const xcb_window_t window : windows) {
            waitListed(window);
        }
        std::optional<QImage> image;
        QTRY_VERIFY((image = ws_->applicationIcon(pid)));
        QCOMPARE(image->size(), QSize(side, side));
        QCOMPARE(image->pixel(side - 1, side - 1), pixel);
        QVERIFY(!ws_->applicationIcon(std::int32_t(helperB_->processId())));  // a process without windows
    }

    // The client's own picture without the frame, also while another window covers it.
    void capturesWindows() {
        const xcb_window_t window = createWindow({wmClass("cap", "Capture")});
        auto cleanup = qScopeGuard([&] { destroyWindow(window); });
        waitListed(window);
        activate(window);
        std::optional<QImage> image;
        QTRY_VERIFY((image = ws_->captureWindow(window)) && image->pixel(10, 10) == 0xFFFF0000u);
        QCOMPARE(image->size(), QSize(200, 120));
        QCOMPARE(image->pixel(199, 119), 0xFF0000FFu);

        // Cover it with an xterm.
        const auto bounds = entryOf(ws_->onScreenWindows(), window)->bounds;
        activate(termA_);
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), id(termA_), QString::number(bounds->x - 20),
                 QString::number(bounds->y - 20)});
        QTRY_VERIFY(realOrder().front() == termA_);
        QVERIFY(xwininfoRect(termA_).intersects(QRectF(bounds->x, bounds->y, bounds->width, bounds->height)));
        const auto covered = ws_->captureWindow(window);
        QVERIFY(covered);
        QCOMPARE(*covered, *image);

        // Partly outside the screen: still the whole picture.
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), id(window), QStringLiteral("-150"),
                 QStringLiteral("300")});
        QTRY_VERIFY(xwininfoRect(window).x() < 0);
        const auto outside = ws_->captureWindow(window);
        QVERIFY(outside);
        QCOMPARE(*outside, *image);

        // A real application's drawing: the logo is not one colour.
        const auto logo = ws_->captureWindow(logo_);
        QVERIFY(logo);
        const auto logoBounds = entryOf(ws_->onScreenWindows(), logo_)->bounds;
        QCOMPARE(QSizeF(logo->size()), QSizeF(logoBounds->width, logoBounds->height));
        std::set<QRgb> colours;
        for (int y = 0; y < logo->height(); y += 4) {
            for (int x = 0; x < logo->width(); x += 4) {
                colours.insert(logo->pixel(x, y));
            }
        }
        QVERIFY(colours.size() >= 2);
    }

    void minimisedWindowIsNotListed() {
        const auto pid = ws_->windowOwnerPid(logo_);
        QVERIFY(pid);
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id(logo_)});
        QTRY_VERIFY(!listed(logo_));
        QVERIFY(ws_->accessibilityWindows(*pid).empty());
        QVERIFY(!ws_->captureWindow(logo_));
        QVERIFY(ws_->runningApplication(*pid));  // still running
        QCOMPARE(ws_->windowOwnerPid(logo_), pid);
        activate(logo_);
        QTRY_VERIFY(listed(logo_));
    }

    // Numbers that name no client window give nothing.
    void unknownWindowsGiveNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("zero") << 0;
        QTest::newRow("never created") << 1;
        QTest::newRow("root window") << 2;
        QTest::newRow("unmanaged window") << 3;
        QTest::newRow("destroyed window") << 4;
    }
    void unknownWindowsGiveNothing() {
        QFETCH(int, kind);
        std::uint32_t number = 0;
        xcb_window_t created = XCB_WINDOW_NONE;
        switch (kind) {
        case 1: number = 0x3FFFFFFF; break;
        case 2: number = screen_->root; break;
        case 3:
            created = createWindow({wmClass("i", "K")}, false);
            number = created;
            break;
        case 4:
            number = createWindow({wmClass("i", "K")});
            QTRY_VERIFY(ws_->windowOwnerPid(number).has_value());
            destroyWindow(number);
            break;
        default: break;
        }
        QVERIFY(!ws_->windowOwnerPid(number));
        QVERIFY(!ws_->captureWindow(number));
        QVERIFY(!listed(number));
        if (created != XCB_WINDOW_NONE) {
            destroyWindow(created);
        }
    }

    // An application whose active window is a panel is regular only when it also has a normal window.
    void frontmostPanelOwner_data() {
        QTest::addColumn<bool>("withNormalWindow");
        QTest::newRow("panel only") << false;
        QTest::newRow("panel and a normal window") << true;
    }
    void frontmostPanelOwner() {
        QFETCH(bool, withNormalWindow);
        const qint64 pid = helperB_->processId();
        std::vector<xcb_window_t> windows;
        if (withNormalWindow) {
            windows.push_back(createWindow({wmClass("i", "Owner"), pidProp(pid)}));
        }
        const xcb_window_t panel =
            createWindow({wmClass("i", "Owner"), typeProp("_NET_WM_WINDOW_TYPE_UTILITY"), pidProp(pid)});
        windows.push_back(panel);
        auto cleanup = qScopeGuard([&] {
            for (const xcb_window_t window : windows) {
                destroyWindow(window);
            }
        });
        for (const xcb_window_t window : windows) {
            waitListed(window);
        }
        activate(panel);
        QTRY_COMPARE(ws_->frontmostApplication().value_or(RunningApplication{}).pid, std::int32_t(pid));
        const auto front = ws_->frontmostApplication();
        QCOMPARE(front->bundleId, std::optional<std::string>("Owner"));
        QCOMPARE(front->regular, withNormalWindow);
    }

    void frontmostWithoutActiveWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("zero") << 0;
        QTest::newRow("not a client") << 1;
        QTest::newRow("absent") << 2;
    }
    void frontmostWithoutActiveWindow() {
        QFETCH(int, kind);
        activate(termB_);
        QTRY_VERIFY(ws_->frontmostApplication().has_value());
        if (kind == 2) {
            xcb_delete_property(c_, screen_->root, atom("_NET_ACTIVE_WINDOW"));
            sync();
        } else {
            setProperty(screen_->root, Prop{"_NET_ACTIVE_WINDOW", "WINDOW", 32,
                                            longs({kind == 0 ? 0u : std::uint32_t(screen_->root)})});
            sync();
        }
        QVERIFY(!ws_->frontmostApplication());
        activate(termA_);  // a change of focus makes the window manager set the property again
        QTRY_VERIFY(ws_->frontmostApplication().has_value());
    }

    // Capture, owner and icon lookups from other threads while the main thread lists windows.
    void concurrentCallsAreSafe() {
        const auto logoPid = ws_->windowOwnerPid(logo_);
        QVERIFY(logoPid);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20; ++i) {
                    const auto image = ws_->captureWindow(termB_);
                    if (!image || image->isNull() || ws_->windowOwnerPid(logo_) != logoPid ||
                        ws_->applicationIcon(*logoPid).has_value() != ws_->applicationIcon(*logoPid).has_value()) {
                        ++failures;
                    }
                }
            });
        }
        for (int i = 0; i < 40; ++i) {
            if (realOrder().size() != 3 || ws_->accessibilityWindows(*logoPid).size() != 1) {
                ++failures;
            }
        }
        for (auto& thread : threads) {
            thread.join();
        }
        QCOMPARE(failures.load(), 0);
    }
};

QTEST_MAIN(TestX11WindowSystem)
#include "tst_x11_window_system.moc"
