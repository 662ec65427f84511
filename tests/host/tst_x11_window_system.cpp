// The X11 backend against a real X server with a real window manager (run under scripts/test-env): xterm and
// xlogo windows driven with xdotool, clients of our own (pestrel_x11_client) with exact (also malformed)
// properties, several windows in one process, and windows this test creates itself.

#include "host/x11/x11_window_system.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <sys/stat.h>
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
    // Runs the X11 window-system backend against a live X server and window manager. It checks the
    // backend's answers for real xterm and xlogo windows, for windows of pestrel_x11_client
    // processes commanded over stdin, and for windows this test creates on its own connection c_.
    // initTestCase starts the real programs and records their window ids and pids. Several tests
    // end by activating termA_ again or destroying what they made, since later ones expect the
    // three real windows listed and termA_ active. Properties are written raw through Prop and
    // setProperty, each batch followed by a round trip so the backend's next query sees it, and
    // waits use QTRY_* because the window manager reacts in its own time.
    QByteArray name;
    QByteArray type;
    // Bits per item, 8, 16 or 32; setProperty divides the byte length by format / 8 to get the
    // item count.
    int format = 8;
    QByteArray data;
};

// Packs values as 32-bit items in host byte order, the layout xcb_change_property takes for
// format-32 data.
QByteArray longs(std::initializer_list<std::uint32_t> values) {
    QByteArray data;
    for (const std::uint32_t v : values) {
        data.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }
    return data;
}

// One _NET_WM_ICON entry: width and height both equal to side, then side * side copies of one ARGB
// pixel.
QByteArray icon(std::uint32_t side, std::uint32_t argb) {
    QByteArray data = longs({side, side});
    for (std::uint32_t i = 0; i < side * side; ++i) {
        data += longs({argb});
    }
    return data;
}

Prop wmClass(const QByteArray& instance, const QByteArray& className) {
    // WM_CLASS is two NUL-terminated strings, instance first, then class.
    return {"WM_CLASS", "STRING", 8, instance + '\0' + className + '\0'};
}
Prop utf8Name(const QByteArray& title) {
    return {"_NET_WM_NAME", "UTF8_STRING", 8, title};
}
Prop pidProp(std::int64_t pid) {
    // The pid is truncated to 32 bits, which the 0x80000000 row uses to store a value above the
    // int32 range.
    return {"_NET_WM_PID", "CARDINAL", 32, longs({std::uint32_t(pid)})};
}
Prop machineProp(const QByteArray& host) {
    return {"WM_CLIENT_MACHINE", "STRING", 8, host};
}
// A window type list, given by atom names separated by commas (resolved when the property is set).
Prop typeProp(const QByteArray& names) {
    // Holds the names as text; setProperty replaces them by interned atoms, one 32-bit item each.
    return {"_NET_WM_WINDOW_TYPE", "ATOM", 32, names};
}

// Raw pixel values for the 24-bit root; createWindow paints with them and capturesWindows expects
// them back as opaque 0xFFFF0000 and 0xFF0000FF.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

// windowId is optional, and an empty optional compares unequal to any value, so entries without a
// window id are never returned.
std::optional<WindowEntry> entryOf(const std::vector<WindowEntry>& entries, std::uint32_t windowId) {
    for (const WindowEntry& e : entries) {
        if (e.windowId == std::int64_t{windowId}) {
            return e;
        }
    }
    return std::nullopt;
}

QString hostName() {
    char name[256] = {};
    // The zeroed buffer and the byte kept back keep the name NUL-terminated even if gethostname
    // truncates it.
    gethostname(name, sizeof(name) - 1);
    return QString::fromLatin1(name);
}

// A pestrel_x11_client process: its windows (as the window plans asked, in order) and its commands.
class Client final {
public:
    // Starts the program named by PESTREL_X11_CLIENT with one --window argument per plan, then
    // blocks until it has read one decimal window id per line for each plan, in plan order; qFatal
    // ends the whole run if it does not start or stays silent for 10 s.
    explicit Client(const QStringList& plans) {
        QStringList args;
        for (const QString& plan : plans) {
            args << QStringLiteral("--window") << plan;
        }
        process_.start(QString::fromLocal8Bit(qgetenv("PESTREL_X11_CLIENT")), args);
        if (!process_.waitForStarted(5000)) {
            qFatal("cannot start pestrel_x11_client (PESTREL_X11_CLIENT)");
        }
        // Ids can arrive over several reads; the inner loop stops at the plan count, leaving later
        // output for command().
        while (windows_.size() < std::size_t(plans.size())) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(10000)) {
                qFatal("pestrel_x11_client printed no window ids");
            }
            while (process_.canReadLine() && windows_.size() < std::size_t(plans.size())) {
                windows_.push_back(process_.readLine().trimmed().toUInt());
            }
        }
    }
    ~Client() {
        // Closing stdin comes first so the client can end on its own; it is killed only if it has
        // not exited within 3 s.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // Copying would give two owners of one running process.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::uint32_t window(std::size_t index) const { return windows_.at(index); }
    // Narrowed to 32 bits to compare directly with windowOwnerPid and RunningApplication::pid.
    std::int32_t pid() const { return std::int32_t(process_.processId()); }
    // Runs "verb index rest" in the client and waits until the server has done it.
    void command(const QString& line) {
        // Any single reply line counts as done and its text is discarded; no line within 10 s
        // aborts the run.
        process_.write((line + QLatin1Char('\n')).toUtf8());
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(10000)) {
                qFatal("pestrel_x11_client did not answer %s", qPrintable(line));
            }
        }
        process_.readLine();
    }

private:
    QProcess process_;
    // Window ids in plan order, so window(i) belongs to plan i.
    std::vector<std::uint32_t> windows_;
};

}  // namespace

// Lets property lists travel in QtTest data columns.
Q_DECLARE_METATYPE(QList<Prop>)

class TestX11WindowSystem final : public QObject {
    Q_OBJECT

private:
    // The backend under test. c_ is the test's own connection, used to create windows and write
    // properties without going through the backend.
    std::unique_ptr<WindowSystem> ws_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    // Parented to this object; cleanupTestCase kills and reaps each one.
    std::vector<QProcess*> processes_;
    // A process without windows.
    QProcess* helper_ = nullptr;
    // Real client windows.
    std::uint32_t termA_ = 0;
    std::uint32_t termB_ = 0;
    std::uint32_t logo_ = 0;
    std::array<std::int64_t, 3> pids_{};  // of termA_, termB_, logo_

    // only_if_exists is 0, so the atom is created when missing and test-only names such as
    // _PESTREL_NO_SUCH_TYPE still resolve; a failed request gives XCB_ATOM_NONE.
    xcb_atom_t atom(const QByteArray& name) {
        auto* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    // A round trip: the server handles a connection's requests in order, so when this reply
    // arrives every earlier request has taken effect and other clients, the backend included, can
    // see it.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    void setProperty(xcb_window_t window, const Prop& prop) {
        QByteArray data = prop.data;
        // ATOM values arrive as comma-separated names and are turned into one interned atom per
        // name here.
        if (prop.type == "ATOM") {
            data.clear();
            for (const QByteArray& name : prop.data.split(',')) {
                data += longs({atom(name)});
            }
        }
        // The count is in items, not bytes: the 16-bit _NET_WM_PID row's two bytes are one item, a
        // four-byte format-32 value is one item.
        const int unit = prop.format / 8;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(prop.name), atom(prop.type),
                            std::uint8_t(prop.format), std::uint32_t(data.size() / unit), data.constData());
    }

    void setProperties(xcb_window_t window, const QList<Prop>& props) {
        for (const Prop& prop : props) {
            setProperty(window, prop);
        }
        // One round trip after the whole batch, so all properties are in place before the caller
        // goes on.
        sync();
    }

    // A 200 x 120 window of this process whose left half is red and right half blue, drawn by the server.
    xcb_window_t createWindow(const QList<Prop>& props, bool map = true) {
        // The pixmap and graphics context exist only to paint the background once.
        const xcb_window_t window = xcb_generate_id(c_);
        const xcb_pixmap_t pixmap = xcb_generate_id(c_);
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        // The pixmap takes the root depth, which initTestCase requires to be 24, matching the root
        // visual the window uses.
        xcb_create_pixmap(c_, screen_->root_depth, pixmap, screen_->root, 200, 120);
        xcb_create_gc(c_, gc, pixmap, XCB_GC_FOREGROUND, &kRed);
        const xcb_rectangle_t left{0, 0, 100, 120};
        xcb_poly_fill_rectangle(c_, pixmap, gc, 1, &left);
        xcb_change_gc(c_, gc, XCB_GC_FOREGROUND, &kBlue);
        const xcb_rectangle_t right{100, 0, 100, 120};
        xcb_poly_fill_rectangle(c_, pixmap, gc, 1, &right);
        // The painted pixmap becomes the background, so the server redraws both halves itself on
        // every exposure and this process handles no events.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, 100, 100, 200, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXMAP, &pixmap);
        // In X a window's background keeps the pixmap's contents, so both can be freed at once.
        xcb_free_gc(c_, gc);
        xcb_free_pixmap(c_, pixmap);
        for (const Prop& prop : props) {
            setProperty(window, prop);
        }
        // Left unmapped, the window sends no map request and the window manager does not take it
        // on; unknownWindowsGiveNothing uses this.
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
        // processes_ keeps the list that cleanupTestCase kills.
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
        // The lambda is run anew at each retry; the first entry with that owner pid and a window
        // id is taken, and the test fails after 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const WindowEntry& e : ws_->onScreenWindows()) {
                    if (e.ownerPid == pid && e.windowId) {
                        found = std::uint32_t(*e.windowId);
                        return true;
                    }
                }
                return false;
            }(),
            10000);
    }

    bool listed(std::uint32_t windowId) { return entryOf(ws_->onScreenWindows(), windowId).has_value(); }

    // A window is listed some time after it is mapped, once the manager has taken it on.
    void waitListed(std::uint32_t windowId) { QTRY_VERIFY_WITH_TIMEOUT(listed(windowId), 10000); }

    // Searches a fresh runningApplications() list; nullopt when the process is not reported.
    std::optional<RunningApplication> application(std::int32_t pid) {
        for (const RunningApplication& app : ws_->runningApplications()) {
            if (app.pid == pid) {
                return app;
            }
        }
        return std::nullopt;
    }

    // Our real windows in the order onScreenWindows gives them.
    std::vector<std::uint32_t> realOrder() {
        std::vector<std::uint32_t> order;
        for (const WindowEntry& e : ws_->onScreenWindows()) {
            // Windows of client processes from other tests are filtered out, so only the order of
            // the three real windows is checked.
            if (e.windowId == termA_ || e.windowId == termB_ || e.windowId == logo_) {
                order.push_back(std::uint32_t(*e.windowId));
            }
        }
        return order;
    }

    // A default FrontWindow when nothing is frontmost, so comparisons fail instead of
    // dereferencing an empty optional.
    std::int64_t frontWindowId() { return ws_->frontmostWindow().value_or(FrontWindow{}).windowId; }

    static void xdotool(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        // A failed check records the failure and returns from this helper only; the calling test
        // goes on.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    }

    static QString id(std::uint32_t window) { return QString::number(window); }

    // xdotool's --sync waits until the window is active; the backend may still need a QTRY to
    // follow.
    void activate(std::uint32_t window) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id(window)});
    }

    // The top-level window (the window manager's frame) that holds a client window.
    xcb_window_t frameOf(xcb_window_t window) {
        // Climbs parents until the one whose parent is the root; the walk stops after 16 levels,
        // and a failed query, as for a destroyed window, gives XCB_WINDOW_NONE.
        for (int depth = 0; depth < 16; ++depth) {
            auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
            if (!tree) {
                return XCB_WINDOW_NONE;
            }
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == screen_->root) {
                return window;
            }
            window = parent;
        }
        return XCB_WINDOW_NONE;
    }

    // The absolute position and size xwininfo reports for a window.
    static QRectF xwininfoRect(std::uint32_t window) {
        QProcess p;
        p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id(window)});
        p.waitForFinished(10000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        auto value = [&](const char* key) {
            // Each key is a label, a colon and a possibly negative integer; a missing key gives
            // -1, which no real bounds match.
            const auto m = QRegularExpression(QString::fromLatin1(key) + QStringLiteral(":\\s+(-?\\d+)")).match(out);
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
    }

private slots:
    void initTestCase() {
        // The backend must find a display on its own; the test's connection then opens the same
        // default display.
        ws_ = createX11WindowSystem();
        QVERIFY2(ws_, "no X display: run under scripts/test-env");
        QVERIFY2(!qEnvironmentVariableIsEmpty("PESTREL_X11_CLIENT"), "PESTREL_X11_CLIENT names the test client");
        int screen = 0;
        c_ = xcb_connect(nullptr, &screen);
        QVERIFY(!xcb_connection_has_error(c_));
        // xcb_connect stores the preferred screen number in screen, and the roots iterator is
        // advanced to it.
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen; ++i) {
            xcb_screen_next(&it);
        }
        screen_ = it.data;
        // createWindow and capturesWindows rely on a 24-bit root, for the pixmap depth and for the
        // kRed and kBlue pixel values.
        QCOMPARE(screen_->root_depth, std::uint8_t{24});

        // A sleeping process without windows: its pid is another process's pid in pid rows and an
        // application that has no icon.
        helper_ = start(QStringLiteral("sleep"), {QStringLiteral("600")});
        // Both xterms share the instance name but get different classes and titles, and distinct
        // geometries keep the three windows apart on screen.
        const QProcess* a = start(QStringLiteral("xterm"),
                                  {QStringLiteral("-name"), QStringLiteral("pestrelterm"), QStringLiteral("-class"),
                                   QStringLiteral("PestrelTermA"), QStringLiteral("-title"), QStringLiteral("Alpha"),
                                   QStringLiteral("-geometry"), QStringLiteral("60x20+40+40")});
        const QProcess* b = start(QStringLiteral("xterm"),
                                  {QStringLiteral("-name"), QStringLiteral("pestrelterm"), QStringLiteral("-class"),
                                   QStringLiteral("PestrelTermB"), QStringLiteral("-title"), QStringLiteral("Beta"),
                                   QStringLiteral("-geometry"), QStringLiteral("60x20+300+200")});
        // xlogo gets no -class, so its own class is used, which the tests expect to be XLogo.
        const QProcess* logo =
            start(QStringLiteral("xlogo"),
                  {QStringLiteral("-name"), QStringLiteral("pestrellogo"), QStringLiteral("-title"),
                   QStringLiteral("Logo"), QStringLiteral("-geometry"), QStringLiteral("240x180+500+300")});
        // These pids are matched against the backend's owner pids to find each window.
        pids_ = {a->processId(), b->processId(), logo->processId()};
        waitForWindowOf(pids_[0], termA_);
        waitForWindowOf(pids_[1], termB_);
        waitForWindowOf(pids_[2], logo_);
        QVERIFY(termA_ && termB_ && logo_);
    }

    void cleanupTestCase() {
        // The backend goes first, before the processes it was watching are killed.
        ws_.reset();
        for (QProcess* p : processes_) {
            p->kill();
            p->waitForFinished(5000);
        }
        if (c_) {
            xcb_disconnect(c_);
        }
    }

    // The frontmost window is the active window, whatever the stacking order says.
    void frontmostIsTheActiveWindow() {
        // The expected application id is the WM_CLASS class of each real window.
        const std::map<std::uint32_t, std::string> classes = {
            {termA_, "PestrelTermA"}, {termB_, "PestrelTermB"}, {logo_, "XLogo"}};
        // Ends on termA_, which later steps expect active; each step also checks the pid against
        // windowOwnerPid and that the activated window heads the listing.
        for (const std::uint32_t window : {termA_, logo_, termB_, termA_}) {
            activate(window);
            // The window manager sets the active window on its own time.
            QTRY_COMPARE(frontWindowId(), std::int64_t{window});
            const auto front = ws_->frontmostWindow();
            QCOMPARE(front->appId, std::optional<std::string>(classes.at(window)));
            QCOMPARE(front->pid, ws_->windowOwnerPid(window));
            QTRY_COMPARE(realOrder().front(), window);
        }
        // No real window has dropped out of the listing after the activations.
        QCOMPARE(realOrder().size(), std::size_t{3});
        // Raising without activating reorders the list but leaves the frontmost window alone.
        xdotool({QStringLiteral("windowraise"), id(logo_)});
        // windowraise only restacks; the manager's active window, and so the answer, stays termA_.
        QTRY_COMPARE(realOrder().front(), logo_);
        QCOMPARE(frontWindowId(), std::int64_t{termA_});
        // So does a stacking list with another window on top, as some managers publish.
        const xcb_atom_t stacking = atom("_NET_CLIENT_LIST_STACKING");
        setProperty(screen_->root, Prop{"_NET_CLIENT_LIST_STACKING", "WINDOW", 32, longs({termA_, termB_, logo_})});
        sync();
        QCOMPARE(frontWindowId(), std::int64_t{termA_});
        // The forged list is removed, and a real activation makes the manager publish its own
        // lists for later tests.
        xcb_delete_property(c_, screen_->root, stacking);
        activate(termB_);  // the manager publishes its lists again
        QTRY_VERIFY(realOrder().size() == 3 && realOrder().front() == termB_);
    }

    // Changes are announced, so a watcher need not wait for its next poll; an unchanged poll asks the server once
    // and describes nothing again.
    void announcesChangesAndPollsCheaply() {
        int announced = 0;
        // The listener only counts; qScopeGuard removes it when the test returns, also after a
        // failed check, so it never outlives announced.
        ws_->setFrontmostListener([&announced] { ++announced; });
        auto stop = qScopeGuard([&] { ws_->setFrontmostListener({}); });
        activate(termA_);
        QTRY_VERIFY(announced > 0);
        QTRY_COMPARE(frontWindowId(), std::int64_t{termA_});
        // Five polls while nothing changes (a late change by the manager spoils an attempt, not the result).
        bool cheap = false;
        // Each try lets the manager settle, polls once to absorb a pending change, then measures
        // five unchanged polls.
        for (int attempt = 0; attempt < 3 && !cheap; ++attempt) {
            QTest::qWait(200);
            ws_->frontmostWindow();
            const X11Statistics before = x11Statistics(*ws_);
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(frontWindowId(), std::int64_t{termA_});
            }
            const X11Statistics after = x11Statistics(*ws_);
            // Cheap means exactly one round trip per poll and no window described again.
            cheap = after.roundTrips - before.roundTrips == 5 && after.windowsDescribed == before.windowsDescribed;
        }
        QVERIFY2(cheap, "an unchanged poll asked more than once, or described windows again");

        announced = 0;
        activate(logo_);
        QTRY_VERIFY(announced > 0);
        QTRY_COMPARE(frontWindowId(), std::int64_t{logo_});
        // With the listener cleared, an activation must cause no call; the 50 ms wait gives a
        // stray call time to arrive.
        ws_->setFrontmostListener({});
        announced = 0;
        activate(termA_);
        QTRY_COMPARE(frontWindowId(), std::int64_t{termA_});
        QTest::qWait(50);
        QCOMPARE(announced, 0);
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
        // which picks one of the three real windows; pids_ is in the same order.
        const std::uint32_t window = std::array{termA_, termB_, logo_}[std::size_t(which)];
        const auto entry = entryOf(ws_->onScreenWindows(), window);
        QVERIFY(entry);
        // Layer 0 is the layer of ordinary windows; the client rows below expect other layers for
        // other window types.
        QCOMPARE(entry->layer, std::optional<std::int64_t>(0));
        // For real windows ownerName and appId are both the WM_CLASS class, and so is the
        // application name below.
        QCOMPARE(QString::fromStdString(entry->ownerName.value_or("")), className);
        QCOMPARE(QString::fromStdString(entry->appId.value_or("")), className);
        QCOMPARE(QString::fromStdString(entry->title.value_or("")), title);
        QCOMPARE(entry->ownerPid, std::optional<std::int64_t>(pids_[std::size_t(which)]));
        QVERIFY(entry->bounds);
        const QRectF expected = xwininfoRect(window);
        // Bounds are the client window's absolute position and size as xwininfo gives them, not
        // the frame's.
        QCOMPARE(QRectF(entry->bounds->x, entry->bounds->y, entry->bounds->width, entry->bounds->height), expected);

        const auto app = application(std::int32_t(*entry->ownerPid));
        QVERIFY(app);
        QCOMPARE(QString::fromStdString(app->appId.value_or("")), className);
        QCOMPARE(QString::fromStdString(app->name.value_or("")), className);
        // A program with a normal window counts as a regular application.
        QVERIFY(app->regular);
    }

    // Names, owners and layers of a client's window with exact (and damaged) properties.
    void describesClientWindows_data() {
        // Rows: properties set on a hidden client window before it is mapped, then the expected
        // owner name, application id, layer and regular flag.
        QTest::addColumn<QList<Prop>>("props");
        QTest::addColumn<QString>("ownerName");  // "comm": the process name
        QTest::addColumn<QString>("appId");      // null: none
        QTest::addColumn<qint64>("layer");       // -1: not listed
        QTest::addColumn<bool>("regular");

        // A real pid of another process, for a window to claim through _NET_WM_PID.
        const qint64 other = helper_->processId();
        QTest::newRow("class") << QList<Prop>{wmClass("inst", "Klass")} << "Klass"
                               << "Klass" << qint64(0) << true;
        QTest::newRow("_NET_WM_PID of another process: the server knows better")
            << QList<Prop>{wmClass("i", "K"), pidProp(other)} << "K"
            << "K" << qint64(0) << true;
        // A 16-bit _NET_WM_PID is ignored.
        QTest::newRow("pid of wrong format")
            << QList<Prop>{wmClass("i", "K"), Prop{"_NET_WM_PID", "CARDINAL", 16, QByteArray("\x01\x02", 2)}} << "K"
            << "K" << qint64(0) << true;
        // Without WM_CLASS there is no application id at all.
        QTest::newRow("no class: process name") << QList<Prop>{} << "comm" << QString() << qint64(0) << true;
        // An instance without a class gives no id; the instance is not used in its place.
        QTest::newRow("instance only") << QList<Prop>{Prop{"WM_CLASS", "STRING", 8, "lonely"}} << "comm" << QString()
                                       << qint64(0) << true;
        // A WM_CLASS of format 32 is not read as text.
        QTest::newRow("class of wrong format") << QList<Prop>{Prop{"WM_CLASS", "STRING", 32, longs({0x41414141})}}
                                               << "comm" << QString() << qint64(0) << true;
        // A 100000-byte class gives no id rather than a shortened one.
        QTest::newRow("huge class") << QList<Prop>{wmClass("i", QByteArray(100000, 'k'))} << "comm" << QString()
                                    << qint64(0) << true;
        // Window types decide the layer and whether the owner counts as a regular application.
        auto typed = [&](const QByteArray& types) { return QList<Prop>{wmClass("i", "K"), typeProp(types)}; };
        // A dialog stays in layer 0 and leaves its owner regular.
        QTest::newRow("dialog") << typed("_NET_WM_WINDOW_TYPE_DIALOG") << "K"
                                << "K" << qint64(0) << true;
        // Utility windows go to layer 3 and do not make their owner regular.
        QTest::newRow("utility") << typed("_NET_WM_WINDOW_TYPE_UTILITY") << "K"
                                 << "K" << qint64(3) << false;
        // The first known type decides, so the dock type behind an unknown name gives layer 20.
        QTest::newRow("unknown type first") << typed("_PESTREL_NO_SUCH_TYPE,_NET_WM_WINDOW_TYPE_DOCK") << "K"
                                            << "K" << qint64(20) << false;
        // Unknown types alone count as a normal window.
        QTest::newRow("unknown type") << typed("_PESTREL_NO_SUCH_TYPE") << "K"
                                      << "K" << qint64(0) << true;
        // A desktop window is expected missing from the listing (-1 here) and does not make its
        // owner regular.
        QTest::newRow("desktop") << typed("_NET_WM_WINDOW_TYPE_DESKTOP") << "K"
                                 << "K" << qint64(-1) << false;
    }
    void describesClientWindows() {
        QFETCH(QList<Prop>, props);
        QFETCH(QString, ownerName);
        QFETCH(QString, appId);
        QFETCH(qint64, layer);
        QFETCH(bool, regular);
        // The plan gives an empty class and leaves the window unmapped, so the row's properties
        // are in place before the manager sees the window.
        Client client({QStringLiteral("class=,hidden")});
        const std::uint32_t window = client.window(0);
        setProperties(window, props);
        client.command(QStringLiteral("map 0"));
        QTRY_VERIFY_WITH_TIMEOUT(ws_->captureWindow(window).has_value(), 10000);  // managed and mapped
        // The owner is the client process whatever _NET_WM_PID claims.
        QCOMPARE(ws_->windowOwnerPid(window), std::optional<std::int32_t>(client.pid()));
        if (ownerName == QStringLiteral("comm")) {
            ownerName = QStringLiteral("pestrel_x11_cli");  // the kernel keeps 15 bytes of the name
        }

        const auto entry = entryOf(ws_->onScreenWindows(), window);
        // Only rows with a layer of 0 or more expect the window listed.
        QCOMPARE(entry.has_value(), layer >= 0);
        if (entry) {
            QCOMPARE(entry->layer, std::optional<std::int64_t>(layer));
            QCOMPARE(entry->ownerPid, std::optional<std::int64_t>(client.pid()));
            QCOMPARE(QString::fromStdString(entry->ownerName.value_or("")), ownerName);
            QCOMPARE(entry->appId.has_value(), !appId.isNull());
            // 320 x 200 is the size the test client gives a window whose plan names none.
            QCOMPARE(entry->bounds->width, 320.0);
            QCOMPARE(entry->bounds->height, 200.0);
        }
        // The process is listed as an application in every row, even when its window is not, and
        // its name follows the same fallback as the owner name.
        const auto app = application(client.pid());
        QVERIFY(app);
        QCOMPARE(app->appId.has_value(), !appId.isNull());
        QCOMPARE(QString::fromStdString(app->appId.value_or("")), appId);
        QCOMPARE(QString::fromStdString(app->name.value_or("")), ownerName);
        QCOMPARE(app->regular, regular);
    }

    void readsTitles_data() {
        QTest::addColumn<QList<Prop>>("props");
        QTest::addColumn<QString>("title");  // null: none

        // 10 characters and 5000 repeats of four: Ä, Ö and Ü take two UTF-8 bytes and ✓ three, so
        // 12 + 5000 × 9 = 45012 bytes, all expected back.
        const QString longTitle = QStringLiteral(u"Überlänge ") + QStringLiteral(u"ÄÖÜ✓").repeated(5000);
        QTest::newRow("utf8") << QList<Prop>{utf8Name(QStringLiteral(u"Grüße, Ωmega ✓").toUtf8())}
                              << QStringLiteral(u"Grüße, Ωmega ✓");
        QTest::newRow("very long") << QList<Prop>{utf8Name(longTitle.toUtf8())} << longTitle;
        // The split literal ends the \xff escape before the letter b.
        QTest::newRow("invalid utf8") << QList<Prop>{utf8Name("bad\xff"
                                                              "byte")}
                                      << QStringLiteral(u"bad\uFFFDbyte");
        // WM_NAME of type STRING is Latin-1: 0xE9 becomes é.
        QTest::newRow("latin1 WM_NAME") << QList<Prop>{Prop{"WM_NAME", "STRING", 8, "caf\xe9"}}
                                        << QStringLiteral(u"café");
        // _NET_WM_NAME wins when both names are set.
        QTest::newRow("net name preferred")
            << QList<Prop>{Prop{"WM_NAME", "STRING", 8, "old"}, utf8Name("new")} << "new";
        // A _NET_WM_NAME that is not UTF8_STRING is ignored and WM_NAME used.
        QTest::newRow("net name of wrong type")
            << QList<Prop>{Prop{"WM_NAME", "STRING", 8, "plain"}, Prop{"_NET_WM_NAME", "CARDINAL", 32, longs({7})}}
            << "plain";
        // Neither property gives no title, not an empty one.
        QTest::newRow("no name") << QList<Prop>{} << QString();
    }
    void readsTitles() {
        QFETCH(QList<Prop>, props);
        QFETCH(QString, title);
        // Hidden, so the names can be replaced before the manager first reads them.
        Client client({QStringLiteral("class=PestrelTitles,hidden")});
        const std::uint32_t window = client.window(0);
        // Both names are deleted so only the row's properties decide the title.
        xcb_delete_property(c_, window, atom("_NET_WM_NAME"));
        xcb_delete_property(c_, window, XCB_ATOM_WM_NAME);
        setProperties(window, props);
        client.command(QStringLiteral("map 0"));
        waitListed(window);
        const auto entry = entryOf(ws_->onScreenWindows(), window);
        QCOMPARE(entry->title.has_value(), !title.isNull());
        QCOMPARE(QString::fromStdString(entry->title.value_or("")), title);
    }

    // Every window of a process carries the process's one application id, in listings, in the frontmost window
    // and among running applications: the class of its oldest window that has one.
    void oneIdentityPerProcess_data() {
        // Both windows belong to one process; the expected id is the class of the first window
        // that has one.
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<QString>("appId");
        QTest::newRow("two classes") << QStringList{QStringLiteral("class=PestrelOffice,title=Letter"),
                                                    QStringLiteral("class=PestrelSheets,title=Sums,at=420+80")}
                                     << "PestrelOffice";
        // The first window's class is empty, so the id comes from the second.
        QTest::newRow("first window without class")
            << QStringList{QStringLiteral("class=,title=Splash"),
                           QStringLiteral("class=PestrelIde,title=Code,at=420+80")}
            << "PestrelIde";
    }
    void oneIdentityPerProcess() {
        QFETCH(QStringList, plans);
        QFETCH(QString, appId);
        const std::optional<std::string> expected = appId.toStdString();
        Client client(plans);
        // Both windows must be listed before any backend is asked.
        waitListed(client.window(0));
        waitListed(client.window(1));
        // Seen first from either window, by a fresh backend each time.
        for (const std::size_t first : {std::size_t{1}, std::size_t{0}}) {
            // Window 1 is made active first, then window 0; a fresh backend has no earlier
            // answers, so whichever window it meets first must give the same id.
            activate(client.window(first));
            auto fresh = createX11WindowSystem();
            QTRY_COMPARE(fresh->frontmostWindow().value_or(FrontWindow{}).windowId, std::int64_t{client.window(first)});
            QCOMPARE(fresh->frontmostWindow()->appId, expected);
            const auto entries = fresh->onScreenWindows();
            for (const std::size_t i : {std::size_t{0}, std::size_t{1}}) {
                QCOMPARE(entryOf(entries, client.window(i))->appId, expected);
            }
            const auto apps = fresh->runningApplications();
            // Two windows, but one running application for the pid.
            QCOMPARE(std::count_if(apps.begin(), apps.end(),
                                   [&](const RunningApplication& a) { return a.pid == client.pid(); }),
                     1);
        }
        // The long-lived backend agrees with the fresh ones.
        QCOMPARE(application(client.pid())->appId, expected);
        // The window that gave the id closes: the others keep it.
        client.command(QStringLiteral("destroy 0"));
        // In the first row window 1's own class is PestrelSheets, yet PestrelOffice is still
        // expected after window 0 is gone.
        activate(client.window(1));
        QTRY_COMPARE(frontWindowId(), std::int64_t{client.window(1)});
        QCOMPARE(ws_->frontmostWindow()->appId, expected);
    }

    // A class set or changed after mapping is what every later answer gives, and its change is announced.
    void classChangesAfterMapping() {
        // The window is mapped with this class; the command below changes WM_CLASS while it is
        // mapped.
        Client client({QStringLiteral("class=PestrelBefore")});
        waitListed(client.window(0));
        activate(client.window(0));
        // QTRY because the manager makes the new window active in its own time.
        QTRY_COMPARE(ws_->frontmostWindow().value_or(FrontWindow{}).appId, std::optional<std::string>("PestrelBefore"));
        int announced = 0;
        ws_->setFrontmostListener([&announced] { ++announced; });
        auto stop = qScopeGuard([&] { ws_->setFrontmostListener({}); });
        // command() returns once the client answers; the announcement may come later, hence the
        // QTRY.
        client.command(QStringLiteral("class 0 PestrelAfter"));
        QTRY_VERIFY(announced > 0);
        // Frontmost answer, listing and applications must all show the new class, with no old
        // class kept anywhere.
        QCOMPARE(ws_->frontmostWindow()->appId, std::optional<std::string>("PestrelAfter"));
        QCOMPARE(entryOf(ws_->onScreenWindows(), client.window(0))->appId, std::optional<std::string>("PestrelAfter"));
        QCOMPARE(application(client.pid())->appId, std::optional<std::string>("PestrelAfter"));
        client.command(QStringLiteral("title 0 Renamed"));
        QTRY_COMPARE(entryOf(ws_->onScreenWindows(), client.window(0))->title, std::optional<std::string>("Renamed"));
    }

    // A dialog or tool window that belongs to a window counts as that window; one that belongs to none stands
    // for itself, and a panel of an application stands for its front normal window.
    void transientsCountAsTheirOwner_data() {
        // Plans name the window a dialog or utility belongs to by index (transient=0); activated
        // is the index made active and expected the index to report.
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<int>("activated");
        QTest::addColumn<int>("expected");  // -1: nothing
        QTest::newRow("dialog of the main window")
            << QStringList{QStringLiteral("class=PestrelEditor"),
                           QStringLiteral("class=PestrelEditor,type=dialog,transient=0,at=200+150,size=200x100")}
            << 1 << 0;
        // The chain dialog, dialog, main window is followed to its end.
        QTest::newRow("dialog of a dialog")
            << QStringList{QStringLiteral("class=PestrelEditor"),
                           QStringLiteral("class=PestrelEditor,type=dialog,transient=0,at=200+150,size=200x100"),
                           QStringLiteral("class=PestrelEditor,type=dialog,transient=1,at=260+200,size=120x80")}
            << 2 << 0;
        QTest::newRow("utility window of the main window")
            << QStringList{QStringLiteral("class=PestrelPaint"),
                           QStringLiteral("class=PestrelPaint,type=utility,transient=0,at=500+100,size=100x300")}
            << 1 << 0;
        // A dialog that belongs to no window reports itself.
        QTest::newRow("dialog of nobody") << QStringList{QStringLiteral("class=PestrelLone,type=dialog")} << 0 << 0;
        // A utility window without transient owner next to a normal window of the same class: the
        // normal window is reported.
        QTest::newRow("panel beside a normal window")
            << QStringList{QStringLiteral("class=PestrelOwner"),
                           QStringLiteral("class=PestrelOwner,type=utility,at=500+100,size=100x300")}
            << 1 << 0;
        // A utility window alone has no normal window to stand for, so nothing is frontmost.
        QTest::newRow("panel only") << QStringList{QStringLiteral("class=PestrelOwner,type=utility")} << 0 << -1;
    }
    void transientsCountAsTheirOwner() {
        QFETCH(QStringList, plans);
        QFETCH(int, activated);
        QFETCH(int, expected);
        Client client(plans);
        for (int i = 0; i < plans.size(); ++i) {
            // Capturable means mapped and managed, so all windows are ready before the activation.
            QTRY_VERIFY(ws_->captureWindow(client.window(std::size_t(i))).has_value());
        }
        activate(client.window(std::size_t(activated)));
        if (expected < 0) {
            QTRY_COMPARE(ws_->frontmostWindow(), std::optional<FrontWindow>());
            return;
        }
        const std::int64_t owner = client.window(std::size_t(expected));
        QTRY_COMPARE(frontWindowId(), owner);
        // The reported window is the client's, even when its dialog was activated.
        QCOMPARE(ws_->frontmostWindow()->pid, std::optional<std::int32_t>(client.pid()));
    }

    // Waits until a poll brings no announcement (the window manager has made its own changes of an activation),
    // then counts announcements from zero.
    void settle(int& announced) {
        // Each try resets the count, polls once and delivers posted events so announcements queued
        // by the poll run now; the first try with none ends the wait.
        QTRY_VERIFY([&] {
            announced = 0;
            ws_->frontmostWindow();
            QCoreApplication::sendPostedEvents();
            return announced == 0;
        }());
    }

    // The reported window's title is part of the frontmost answer, and its change is announced (a browser
    // switching tabs changes nothing else); a title change of any other window wakes nothing. A dialog in front
    // reports the window it belongs to, with that window's title.
    void titleChangesOfTheFrontWindow_data() {
        // Columns: plans, the index activated, the index renamed, whether only WM_NAME is set, and
        // whether an announcement is expected.
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<int>("activated");
        QTest::addColumn<int>("renamed");
        QTest::addColumn<bool>("legacyName");  // WM_NAME alone, as older clients set it
        QTest::addColumn<bool>("announced");
        const QStringList two{QStringLiteral("class=PestrelBrowser,title=Project docs"),
                              QStringLiteral("class=PestrelOther,title=Other,at=420+80")};
        const QStringList withDialog{
            QStringLiteral("class=PestrelBrowser,title=Project docs"),
            QStringLiteral("class=PestrelBrowser,title=Save as,type=dialog,transient=0,at=200+150,size=200x100")};
        // Window 0 is active and renamed: announced.
        QTest::newRow("front window") << two << 0 << 0 << false << true;
        QTest::newRow("front window, WM_NAME only") << two << 0 << 0 << true << true;
        // Window 1, behind, is renamed: nothing announced.
        QTest::newRow("window behind") << two << 0 << 1 << false << false;
        // The dialog is active, so its owner, window 0, is reported; renaming the owner changes
        // the answer.
        QTest::newRow("owner of the front dialog") << withDialog << 1 << 0 << false << true;
        // Renaming the dialog changes nothing reported, since its owner's title is shown.
        QTest::newRow("the front dialog itself") << withDialog << 1 << 1 << false << false;
    }
    void titleChangesOfTheFrontWindow() {
        QFETCH(QStringList, plans);
        QFETCH(int, activated);
        QFETCH(int, renamed);
        QFETCH(bool, legacyName);
        QFETCH(bool, announced);
        Client client(plans);
        for (int i = 0; i < plans.size(); ++i) {
            waitListed(client.window(std::size_t(i)));
        }
        activate(client.window(std::size_t(activated)));
        // Window 0 is reported in every row, directly or as the dialog's owner.
        QTRY_COMPARE(frontWindowId(), std::int64_t{client.window(0)});
        QCOMPARE(ws_->frontmostWindow()->title, std::optional<std::string>("Project docs"));

        int count = 0;
        ws_->setFrontmostListener([&count] { ++count; });
        auto stop = qScopeGuard([&] { ws_->setFrontmostListener({}); });
        // Counting starts after the manager's own follow-up changes to the activation.
        settle(count);
        const std::uint32_t window = client.window(std::size_t(renamed));
        // Contains an em dash, so a multibyte title is covered.
        const std::string title = "Funny cats \xe2\x80\x94 Video";
        if (legacyName) {
            // With _NET_WM_NAME gone, WM_NAME, written here as UTF8_STRING, is the only name.
            xcb_delete_property(c_, window, atom("_NET_WM_NAME"));
            setProperties(window, {Prop{"WM_NAME", "UTF8_STRING", 8, QByteArray::fromStdString(title)}});
        } else {
            // The client is sent "title <index> <text>", and the text itself contains spaces.
            client.command(QStringLiteral("title %1 %2").arg(renamed).arg(QString::fromStdString(title)));
        }
        if (announced) {
            QTRY_VERIFY(count > 0);
            QCOMPARE(ws_->frontmostWindow()->title, std::optional<std::string>(title));
        } else {
            // The change is done in the server, so the poll's reply comes after its event: any announcement is
            // queued by the time the poll returns.
            QCOMPARE(ws_->frontmostWindow()->title, std::optional<std::string>("Project docs"));
            // Delivers any queued announcement before counting.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(count, 0);
            // The listing shows the new title, so the change was seen but not announced.
            QCOMPARE(entryOf(ws_->onScreenWindows(), window)->title, std::optional<std::string>(title));
        }
    }

    // A real terminal retitled by the program in it (an escape sequence): announced while it is in front, and no
    // longer once another window is.
    void terminalRetitlesItself() {
        // The fifo is the channel to the shell inside the terminal; the temporary directory takes
        // it away at the end.
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("titles"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Placed clear of the other real windows, whose pictures a later test takes.
        QProcess* shell = start(
            QStringLiteral("xterm"),
            {QStringLiteral("-T"), QStringLiteral("Shell"), QStringLiteral("-geometry"),
             QStringLiteral("60x10+900+600"), QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("exec 3<>\"$0\"; while read -r t <&3; do printf '\\033]2;%s\\007' \"$t\"; done"), fifo});
        // Kills the terminal when the test returns, so it cannot sit over windows later tests
        // capture.
        auto close = qScopeGuard([shell] {
            shell->kill();
            shell->waitForFinished(5000);
        });
        std::uint32_t term = 0;
        waitForWindowOf(shell->processId(), term);
        // The script opens the fifo ($0) read-write on fd 3, so reads never see end of file; each
        // line becomes an OSC 2 escape that makes xterm set its title.
        QFile titles(fifo);
        // Unbuffered, so each title reaches the fifo as soon as it is written.
        QVERIFY(titles.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const auto retitle = [&titles](const QByteArray& title) { titles.write(title + '\n'); };

        activate(term);
        QTRY_COMPARE(frontWindowId(), std::int64_t{term});
        int count = 0;
        ws_->setFrontmostListener([&count] { ++count; });
        auto stop = qScopeGuard([&] { ws_->setFrontmostListener({}); });
        // Counting starts after the activation's own changes have passed.
        settle(count);
        retitle("thesis.tex - vim");
        QTRY_VERIFY(count > 0);
        QTRY_COMPARE(ws_->frontmostWindow()->title, std::optional<std::string>("thesis.tex - vim"));

        activate(termA_);
        QTRY_COMPARE(frontWindowId(), std::int64_t{termA_});
        settle(count);
        // termA_ is in front now, so this retitle must show only in the listing.
        retitle("man printf");
        // Listed with its new title: the change has been seen, and any announcement of it queued.
        QTRY_COMPARE(entryOf(ws_->onScreenWindows(), term)->title, std::optional<std::string>("man printf"));
        // Delivers anything queued before counting.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(count, 0);
        // termA_'s -title option gave it Alpha, still the frontmost answer.
        QCOMPARE(ws_->frontmostWindow()->title, std::optional<std::string>("Alpha"));
    }

    // A manager that names its frame as the active window: the client inside it is meant.
    void activeFrameMeansItsClient() {
        // logo_ is active first, so the forged value differs from what the manager holds.
        activate(logo_);
        QTRY_COMPARE(frontWindowId(), std::int64_t{logo_});
        const xcb_window_t frame = frameOf(termB_);
        QVERIFY(frame != termB_);  // the manager reparents
        // The frame id is written over _NET_ACTIVE_WINDOW by hand; the backend must map it to the
        // client inside.
        setProperty(screen_->root, Prop{"_NET_ACTIVE_WINDOW", "WINDOW", 32, longs({frame})});
        sync();
        QCOMPARE(frontWindowId(), std::int64_t{termB_});
        // A real activation makes the manager write the property again.
        activate(termA_);
        QTRY_COMPARE(frontWindowId(), std::int64_t{termA_});
    }

    void frontmostWithoutActiveWindow_data() {
        // kind 0 sets _NET_ACTIVE_WINDOW to 0, kind 1 to the root, kind 2 deletes it; only the
        // last uses the stacking order.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fromStacking");
        QTest::newRow("none active") << 0 << false;
        QTest::newRow("not a client") << 1 << false;
        QTest::newRow("manager publishes none: the top of the stacking order") << 2 << true;
    }
    void frontmostWithoutActiveWindow() {
        QFETCH(int, kind);
        QFETCH(bool, fromStacking);
        // termB_ then logo_ are activated, so logo_ is both active and on top, and the fallback
        // has a known answer.
        activate(termB_);
        QTRY_VERIFY(frontWindowId() == termB_ && realOrder().front() == termB_);
        activate(logo_);
        QTRY_VERIFY(frontWindowId() == logo_ && realOrder().front() == logo_);
        if (kind == 2) {
            xcb_delete_property(c_, screen_->root, atom("_NET_ACTIVE_WINDOW"));
            sync();
        } else {
            // 0 names no window, and the root is a window but no client.
            setProperty(screen_->root, Prop{"_NET_ACTIVE_WINDOW", "WINDOW", 32,
                                            longs({kind == 0 ? 0u : std::uint32_t(screen_->root)})});
            sync();
        }
        // A property naming no client gives no frontmost window; only a missing property falls
        // back to the stacking order.
        QCOMPARE(ws_->frontmostWindow().has_value(), fromStacking);
        // Changes of the stacking order may go unannounced, so the watcher has to keep polling often.
        QCOMPARE(ws_->announcesFrontmostChanges(), !fromStacking);
        if (fromStacking) {
            QCOMPARE(frontWindowId(), std::int64_t{logo_});
            // It follows the stacking order from then on.
            xdotool({QStringLiteral("windowraise"), id(termB_)});
            QTRY_COMPARE(frontWindowId(), std::int64_t{termB_});
        }
        // Put back what the manager believes, then let a change of focus make it set the property again.
        setProperty(screen_->root, Prop{"_NET_ACTIVE_WINDOW", "WINDOW", 32, longs({logo_})});
        sync();
        activate(termA_);
        QTRY_COMPARE_WITH_TIMEOUT(frontWindowId(), std::int64_t{termA_}, 10000);
        // With the property back, changes are announced again.
        QVERIFY(ws_->announcesFrontmostChanges());
    }

    // A window that vanishes while it is being described is not reported, not even half described.
    void windowVanishesMidDescribe() {
        // A client window of its own, activated so the manager names it active.
        Client victim({QStringLiteral("class=PestrelVictim")});
        const std::uint32_t window = victim.window(0);
        waitListed(window);
        activate(window);
        QTRY_COMPARE(frontWindowId(), std::int64_t{window});
        X11Options options;
        // The hook gets the backend's connection and the window being described; destroying the
        // victim there makes it vanish between the backend's requests about it.
        options.whileDescribing = [window](xcb_connection_t* c, std::uint32_t described) {
            if (described == window) {
                xcb_destroy_window(c, window);
            }
        };
        // A fresh backend, so the victim is described now and not taken from earlier answers.
        const auto fresh = createX11WindowSystem(std::move(options));
        QVERIFY(fresh);
        // The manager still names it active: no frontmost window rather than one without class or process.
        const auto front = fresh->frontmostWindow();
        QVERIFY2(!front || front->windowId != window, "the vanished window was reported");
        const auto entries = fresh->onScreenWindows();
        // The victim is missing from the listing, while other windows are still described in full.
        QVERIFY(!entryOf(entries, window));
        QCOMPARE(entryOf(entries, termA_)->appId, std::optional<std::string>("PestrelTermA"));
        const auto apps = fresh->runningApplications();
        // Its process is not reported as an application, its only window being gone.
        QVERIFY(std::none_of(apps.begin(), apps.end(), [&](const auto& a) { return a.pid == victim.pid(); }));
        // Activating termA_ makes the manager replace the stale active window.
        activate(termA_);
        QTRY_COMPARE(fresh->frontmostWindow().value_or(FrontWindow{}).windowId, std::int64_t{termA_});
    }

    // Without the server's word on a window's process (no X-Resource extension, or a client it cannot place),
    // _NET_WM_PID counts only when WM_CLIENT_MACHINE names this machine.
    void pidOfAnotherMachine_data() {
        // Each row's properties go on a window of this test process; a trusted pid can come only
        // from _NET_WM_PID, which names the helper.
        QTest::addColumn<QList<Prop>>("props");
        QTest::addColumn<bool>("pidTrusted");
        const qint64 other = helper_->processId();
        const QByteArray host = hostName().toLatin1();
        // The pid is claimed and WM_CLIENT_MACHINE names this host: trusted.
        QTest::newRow("this machine") << QList<Prop>{pidProp(other), machineProp(host)} << true;
        QTest::newRow("another machine") << QList<Prop>{pidProp(other), machineProp("elsewhere.example.org")} << false;
        QTest::newRow("machine not named") << QList<Prop>{pidProp(other)} << false;
        QTest::newRow("this machine, no pid") << QList<Prop>{machineProp(host)} << false;
        // Pid 0 names no process and is refused.
        QTest::newRow("pid zero") << QList<Prop>{pidProp(0), machineProp(host)} << false;
        // 0x80000000 does not fit a positive int32 pid and is refused.
        QTest::newRow("pid beyond int32") << QList<Prop>{pidProp(0x80000000u), machineProp(host)} << false;
    }
    void pidOfAnotherMachine() {
        QFETCH(QList<Prop>, props);
        QFETCH(bool, pidTrusted);
        X11Options options;
        // Turns off the X-Resource lookup, leaving the backend only the window's properties.
        options.useResourceExtension = false;
        const auto ws = createX11WindowSystem(std::move(options));
        // A class is added so every row has an appId to check.
        props.append(wmClass("remote", "PestrelRemote"));
        const xcb_window_t window = createWindow(props);
        // Destroyed when the test returns, also after a failed check.
        auto cleanup = qScopeGuard([&] { destroyWindow(window); });
        waitListed(window);
        const auto expected =
            pidTrusted ? std::optional<std::int64_t>(helper_->processId()) : std::optional<std::int64_t>();
        QCOMPARE(ws->windowOwnerPid(window), expected);
        const auto entry = entryOf(ws->onScreenWindows(), window);
        QCOMPARE(entry->ownerPid, expected);
        QCOMPARE(entry->appId, std::optional<std::string>("PestrelRemote"));
        QCOMPARE(ws_->windowOwnerPid(window), std::optional<std::int32_t>(getpid()));  // the server knows better
    }

    // The largest icon of any of the application's windows; damaged icon data gives what can be trusted. (A window
    // with no usable icon at all cannot be shown here: openbox then gives it a default icon of its own.)
    void readsIcons_data() {
        // Rows: icon properties of the first window, optionally of a second window of the same
        // process, the expected side of the chosen icon and its bottom-right pixel.
        QTest::addColumn<QList<Prop>>("first");
        QTest::addColumn<QList<Prop>>("second");  // a second window of the same process, if not empty
        QTest::addColumn<int>("side");
        QTest::addColumn<unsigned>("pixel");

        const Prop small{"_NET_WM_ICON", "CARDINAL", 32, icon(16, 0xFF00FF00)};
        // 16 × 16 opaque green followed by 32 × 32 half-transparent red.
        const Prop large{"_NET_WM_ICON", "CARDINAL", 32, icon(16, 0xFF00FF00) + icon(32, 0x80FF0000)};
        QTest::newRow("largest of one window") << QList<Prop>{large} << QList<Prop>{} << 32 << 0x80FF0000u;
        // The larger icon sits on the second window; the application icon is chosen across
        // windows.
        QTest::newRow("largest across windows") << QList<Prop>{small} << QList<Prop>{large} << 32 << 0x80FF0000u;
        // 512 × 512 claimed with one pixel given: the tail is dropped and the 16 × 16 icon kept.
        QTest::newRow("overrun after a good icon")
            << QList<Prop>{Prop{"_NET_WM_ICON", "CARDINAL", 32, icon(16, 0xFF00FF00) + longs({512, 512, 1})}}
            << QList<Prop>{} << 16 << 0xFF00FF00u;
    }
    void readsIcons() {
        QFETCH(QList<Prop>, first);
        QFETCH(QList<Prop>, second);
        QFETCH(int, side);
        QFETCH(unsigned, pixel);
        // Hidden windows, so icons are set before the manager sees them.
        QStringList plans{QStringLiteral("class=PestrelIcons,hidden")};
        if (!second.isEmpty()) {
            plans << QStringLiteral("class=PestrelIcons,hidden");
        }
        Client client(plans);
        for (int i = 0; i < plans.size(); ++i) {
            setProperties(client.window(std::size_t(i)), i == 0 ? first : second);
            client.command(QStringLiteral("map %1").arg(i));
            waitListed(client.window(std::size_t(i)));
        }
        std::optional<QImage> image;
        // The assignment is the condition, so image holds the first non-empty answer.
        QTRY_VERIFY((image = ws_->applicationIcon(client.pid())));
        QCOMPARE(image->size(), QSize(side, side));
        QCOMPARE(image->pixel(side - 1, side - 1), pixel);
        // A process without windows has no icon.
        QVERIFY(!ws_->applicationIcon(std::int32_t(helper_->processId())));  // a process without windows
    }

    // The client's own picture without the frame, at its own size also while covered or partly off the screen
    // (the part off the screen transparent); and no window is left redirected off screen afterwards.
    void capturesWindows() {
        // The window painted red left and blue right, 200 × 120.
        const xcb_window_t window = createWindow({wmClass("cap", "Capture")});
        auto cleanup = qScopeGuard([&] { destroyWindow(window); });
        waitListed(window);
        activate(window);
        std::optional<QImage> image;
        // Waits until the background has been drawn and the capture shows red.
        QTRY_VERIFY((image = ws_->captureWindow(window)) && image->pixel(10, 10) == 0xFFFF0000u);
        QCOMPARE(image->size(), QSize(200, 120));
        // The bottom-right pixel is blue and the size is the client's, so no frame is included.
        QCOMPARE(image->pixel(199, 119), 0xFF0000FFu);

        // Covered by an xterm: what the screen shows there, at the window's size.
        const auto bounds = entryOf(ws_->onScreenWindows(), window)->bounds;
        activate(termA_);
        // termA_ goes 20 pixels up and left of the window's corner and stays on top, overlapping
        // it.
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), id(termA_), QString::number(bounds->x - 20),
                 QString::number(bounds->y - 20)});
        QTRY_VERIFY(realOrder().front() == termA_);
        QVERIFY(xwininfoRect(termA_).intersects(QRectF(bounds->x, bounds->y, bounds->width, bounds->height)));
        const auto covered = ws_->captureWindow(window);
        QVERIFY(covered);
        QCOMPARE(covered->size(), image->size());

        // Partly outside the screen: the part inside, the rest transparent.
        activate(window);
        // Moved to x = -150, putting most of its width off the screen.
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), id(window), QStringLiteral("-150"),
                 QStringLiteral("300")});
        QTRY_VERIFY(xwininfoRect(window).x() < 0);
        const QRectF where = xwininfoRect(window);
        const auto outside = ws_->captureWindow(window);
        QVERIFY(outside);
        QCOMPARE(outside->size(), image->size());
        QCOMPARE(outside->pixel(199, 119), 0xFF0000FFu);
        // Column -where.x() - 1 is the last one left of the screen edge, 149 for x = -150, and
        // must be transparent.
        QCOMPARE(qAlpha(outside->pixel(int(-where.x()) - 1, 60)), 0);

        // A window that claims the largest size, mostly off the screen: only the visible part is read and kept.
        {
            // The huge window has its own scope, so it is destroyed before the logo is captured.
            const xcb_window_t huge = createWindow({wmClass("huge", "Huge")});
            auto hugeCleanup = qScopeGuard([&] { destroyWindow(huge); });
            waitListed(huge);
            // 65535 is the largest side an X window can have.
            xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), id(huge), QStringLiteral("65535"),
                     QStringLiteral("65535")});
            xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), id(huge), QStringLiteral("-100"),
                     QStringLiteral("-100")});
            // Waits until the server has applied the size, over four screens wide.
            QTRY_VERIFY(xwininfoRect(huge).width() > 4 * screen_->width_in_pixels);
            std::optional<QImage> part;
            QTRY_VERIFY((part = ws_->captureWindow(huge)));
            QVERIFY(!part->isNull());
            // Only the on-screen part is kept, at most the screen's size.
            QVERIFY2(part->width() <= screen_->width_in_pixels && part->height() <= screen_->height_in_pixels,
                     qPrintable(QStringLiteral("%1x%2").arg(part->width()).arg(part->height())));
        }

        // A real application's drawing: the logo is not one colour, once xlogo has drawn itself again where the
        // huge window covered it.
        const auto logoBounds = entryOf(ws_->onScreenWindows(), logo_)->bounds;
        std::optional<QImage> logo;
        // Samples every fourth pixel both ways and counts distinct colours; a failed capture
        // counts none.
        const auto colours = [&] {
            std::set<QRgb> seen;
            logo = ws_->captureWindow(logo_);
            for (int y = 0; logo && y < logo->height(); y += 4) {
                for (int x = 0; x < logo->width(); x += 4) {
                    seen.insert(logo->pixel(x, y));
                }
            }
            return seen.size();
        };
        QTRY_VERIFY(colours() >= 2);
        // The capture has the size the listing gives for logo_.
        QCOMPARE(QSizeF(logo->size()), QSizeF(logoBounds->width, logoBounds->height));

        // Only a redirected window has a pixmap to name: none of the captured ones is left so.
        for (const xcb_window_t captured : {window, logo_}) {
            const xcb_pixmap_t pixmap = xcb_generate_id(c_);
            // The request is checked on each capture's frame; an error is the expected outcome,
            // and it must be freed.
            xcb_generic_error_t* error =
                xcb_request_check(c_, xcb_composite_name_window_pixmap_checked(c_, frameOf(captured), pixmap));
            QVERIFY2(error, "a captured window stayed redirected off screen");
            std::free(error);
        }
    }

    void minimisedWindowIsNotListed() {
        // Its owner is taken before minimising, to compare afterwards.
        const auto pid = ws_->windowOwnerPid(logo_);
        QVERIFY(pid);
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), id(logo_)});
        // A minimised window drops out of the listing and cannot be captured.
        QTRY_VERIFY(!listed(logo_));
        QVERIFY(!ws_->captureWindow(logo_));
        QVERIFY(application(*pid));  // still running
        // The owner is still known while minimised.
        QCOMPARE(ws_->windowOwnerPid(logo_), pid);
        // Restores logo_ for later tests.
        activate(logo_);
        QTRY_VERIFY(listed(logo_));
    }

    // Ids that name no client window give nothing.
    void unknownWindowsGiveNothing_data() {
        // The test slot makes the id by kind; 0 leaves it zero.
        QTest::addColumn<int>("kind");
        QTest::newRow("zero") << 0;
        QTest::newRow("never created") << 1;
        QTest::newRow("root window") << 2;
        QTest::newRow("unmanaged window") << 3;
        QTest::newRow("destroyed window") << 4;
    }
    void unknownWindowsGiveNothing() {
        QFETCH(int, kind);
        std::uint32_t windowId = 0;
        xcb_window_t created = XCB_WINDOW_NONE;
        switch (kind) {
        case 1: windowId = 0x3FFFFFFF; break;
        case 2: windowId = screen_->root; break;
        case 3:
            // Never mapped, so no manager takes it on; destroyed after the checks.
            created = createWindow({wmClass("i", "K")}, false);
            windowId = created;
            break;
        case 4:
            windowId = createWindow({wmClass("i", "K")});
            // Confirmed known first, so its absence afterwards is due to the destruction.
            QTRY_VERIFY(ws_->windowOwnerPid(windowId).has_value());
            destroyWindow(windowId);
            break;
        default: break;
        }
        // No lookup may answer for any of these ids.
        QVERIFY(!ws_->windowOwnerPid(windowId));
        QVERIFY(!ws_->captureWindow(windowId));
        QVERIFY(!listed(windowId));
        if (created != XCB_WINDOW_NONE) {
            destroyWindow(created);
        }
    }

    // Capture, owner and icon lookups from other threads while the main thread lists windows.
    void concurrentCallsAreSafe() {
        // The owner the worker threads must keep seeing.
        const auto logoPid = ws_->windowOwnerPid(logo_);
        QVERIFY(logoPid);
        // termA_ in front is the main thread's expected answer throughout.
        activate(termA_);
        QTRY_COMPARE(frontWindowId(), std::int64_t{termA_});
        // QtTest's checks are meant for the test thread, so workers count failures in an atomic
        // and only the main thread compares.
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        // Two threads, 20 rounds each: capture termB_, look up logo_'s owner, and ask for its icon
        // twice, the two answers agreeing on presence.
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
        // Meanwhile the main thread lists windows and asks for the front window 40 times.
        for (int i = 0; i < 40; ++i) {
            if (realOrder().size() != 3 || frontWindowId() != termA_) {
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
