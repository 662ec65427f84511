// The monitor service: the on-task rule, and the service on real channels against a scripted host.

#include <QSet>
#include <QtTest>

#include <optional>
#include <vector>

#include "monitor/monitor_service.h"
#include "support/scripted_host.h"
#include "toolkit/channels/channels.h"
#include "toolkit/core/app_id.h"

using namespace pestrel;

using Event = std::optional<MonitorService::FrontmostEvent>;
// QTest data columns carry these types, which is why they are registered here. Event is an
// optional so that a row can stand for "no frontmost event yet" as well as for a reported window.
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(WindowSelection)
Q_DECLARE_METATYPE(pestrel::EncodableValue)
Q_DECLARE_METATYPE(pestrel::WindowInfo)
Q_DECLARE_METATYPE(pestrel::MethodResponse)

namespace {

using test::flush;
using test::frontmost;
using test::ScriptedHost;

// A service on a fresh messenger pair with a scripted host that is already listening, recording every emission.
struct Fixture {
    LocalMessengerPair pair;
    // Shared because the same object is handed to setStreamHandler and kept here, so tests can
    // read its listens, cancels, sink, scripted replies and recorded calls.
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>(pair.host());
    std::unique_ptr<MonitorService> service;
    // Every onTask value the service emitted, in order, so a test checks both the values and how
    // many emissions happened.
    std::vector<bool> emitted;
    Subscription subscription;

    Fixture() {
        // The stream handler is installed before the service exists, so the host is already
        // listening when the service subscribes; watcherLifecycle relies on this when it expects
        // exactly one listen right after construction.
        EventChannel(pair.host(), kFrontmostWindowChannel).setStreamHandler(host);
        service = std::make_unique<MonitorService>(pair.app());
        // The listener captures `this`, so a Fixture must stay where it was built and never be
        // copied or moved once constructed.
        subscription = service->onTask().listen([this](const bool& onTask) { emitted.push_back(onTask); });
        // Runs the pending channel traffic so the host has received the listen before the test
        // body starts.
        flush();
    }

    void send(const EncodableValue& event) {
        // Delivers the event as a success on the host's stream, then flushes so the service has
        // handled it before the next assertion.
        host->sink->success(event);
        flush();
    }
};

// Runs the event loop until `future` is finished (a timeout fails the test as an exception).
template <typename T>
void settle(const QFuture<T>& future) {
    // qWaitFor keeps the event loop running for up to 5000 ms; the thrown exception escapes the
    // test function, and QtTest reports it as a failure.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 5000))
        throw std::runtime_error("the request was never answered");
}

template <typename T>
T await(QFuture<T> future) {
    // result() rethrows what a failed future holds, so awaiting a failing request throws
    // ChannelCallError out of the test.
    settle(future);
    return future.result();
}

// The error a failed future carries; nothing when it did not fail.
template <typename T>
std::optional<MethodError> failure(QFuture<T> future) {
    settle(future);
    // Only ChannelCallError is turned into a MethodError; any other exception from result()
    // propagates and fails the test.
    try {
        (void)future.result();
    } catch (const ChannelCallError& error) {
        return error.error();
    }
    return std::nullopt;
}

}  // namespace

class TestMonitorService final : public QObject {
    Q_OBJECT
private slots:
    // The rule in its order: the first rule that applies gives the answer.
    void onTaskRule_data() {
        QTest::addColumn<Event>("event");
        QTest::addColumn<WindowSelection>("selection");
        QTest::addColumn<bool>("onTask");
        using E = MonitorService::FrontmostEvent;
        // Window 10 is tied to app.a; window 11 is stored without an application id, and the rows
        // below show that such an entry accepts any owner.
        const WindowSelection some{{10, "app.a"}, {11, std::nullopt}};
        // Rows run in the order the rule applies: no event, then Pestrel's own app (kAppId, with
        // or without a window id), then an empty selection, then a missing window id, then
        // selection membership and owner.
        QTest::newRow("no event yet, selection set") << Event() << some << true;
        QTest::newRow("own window, not selected") << Event(E{99, kAppId}) << some << true;
        QTest::newRow("own app without a window id") << Event(E{std::nullopt, kAppId}) << some << true;
        QTest::newRow("empty selection") << Event(E{42, "app.x"}) << WindowSelection() << true;
        QTest::newRow("empty selection, no window id")
            << Event(E{std::nullopt, std::nullopt}) << WindowSelection() << true;
        // With a non-empty selection, an event without a window id can never match an entry, so it
        // is off task.
        QTest::newRow("no window id") << Event(E{std::nullopt, "app.a"}) << some << false;
        QTest::newRow("window not selected") << Event(E{12, "app.a"}) << some << false;
        QTest::newRow("selected, same owner") << Event(E{10, "app.a"}) << some << true;
        // A matching window id is not enough when the entry stores an owner: app.b differs from
        // the stored app.a.
        QTest::newRow("selected, window id reused by another app") << Event(E{10, "app.b"}) << some << false;
        // An absent owner does not equal the stored "app.a", so the match fails.
        QTest::newRow("selected, owner now without id") << Event(E{10, std::nullopt}) << some << false;
        QTest::newRow("selected without stored id, any owner") << Event(E{11, "app.z"}) << some << true;
        QTest::newRow("selected without stored id, owner without id") << Event(E{11, std::nullopt}) << some << true;
    }

    void onTaskRule() {
        QFETCH(Event, event);
        QFETCH(WindowSelection, selection);
        QFETCH(bool, onTask);
        // computeOnTask is called statically on plain values, so the rule is checked without any
        // channel or fixture.
        QCOMPARE(MonitorService::computeOnTask(event, selection), onTask);
    }

    // Subscribing starts the host's watcher; shutting down stops it and ends the stream.
    void watcherLifecycle() {
        Fixture f;
        // The fixture's constructor already caused one listen and no cancel.
        QCOMPARE(f.host->listens, 1);
        QCOMPARE(f.host->cancels, 0);
        bool ended = false;
        // A second listener with an end callback, used to observe that shutting down closes the
        // stream for listeners.
        Subscription end = f.service->onTask().listen([](const bool&) {}, [&ended] { ended = true; });
        // Shutting down cancels the host's watcher, ends every listener's stream and leaves the
        // host's sink inactive.
        f.service->shutDown();
        flush();
        QCOMPARE(f.host->cancels, 1);
        QVERIFY(ended);
        QVERIFY(!f.host->sink->isActive());
        // A repeated shutDown and then destroying the service must not cancel a second time; the
        // count stays at 1.
        f.service->shutDown();
        f.service.reset();
        flush();
        QCOMPARE(f.host->cancels, 1);
    }

    void firstEventAlwaysEmits() {
        Fixture f;
        // Before any event the service reports on task (the no-event rule), yet nothing has been
        // emitted: the starting value is not announced.
        QVERIFY(f.service->isOnTask());
        QVERIFY(f.emitted.empty());
        f.send(frontmost(5, "app.a"));  // empty selection: on task, the value it already had
        QCOMPARE(f.emitted, std::vector<bool>{true});
    }

    void equalAnswersEmitOnce() {
        Fixture f;
        // No event has arrived, so the answer is still true, and this first emission comes from
        // the selection change alone.
        f.service->setSelectedWindows({{10, "app.a"}});
        QCOMPARE(f.emitted, std::vector<bool>{true});  // the first selection change emits as well
        // Window 20 of app.b is not selected: the answer turns false and is emitted; the next two
        // events (window 21, then no window id) are also off task and emit nothing.
        f.send(frontmost(20, "app.b"));
        f.send(frontmost(21, "app.c"));
        f.send(frontmost(nullptr, "app.d"));
        QCOMPARE(f.emitted, (std::vector<bool>{true, false}));
        // Window 10 of app.a turns the answer back to true; Pestrel's own window 99 keeps it true,
        // so no fourth value appears.
        f.send(frontmost(10, "app.a"));
        f.send(frontmost(99, kAppId));
        QCOMPARE(f.emitted, (std::vector<bool>{true, false, true}));
    }

    // Emission happens inside the call that causes it.
    void selectionChangeEmitsAtOnce() {
        Fixture f;
        // The first event emits true; the selection is still empty here.
        f.send(frontmost(10, "app.a"));
        // The new selection holds only window 11, so window 10 is off task. The check follows
        // without a flush, which shows the emission happened inside setSelectedWindows.
        f.service->setSelectedWindows({{11, std::nullopt}});
        QCOMPARE(f.emitted, (std::vector<bool>{true, false}));
        f.service->setSelectedWindows({{11, std::nullopt}, {10, "app.a"}});
        QCOMPARE(f.emitted, (std::vector<bool>{true, false, true}));
    }

    void disableEnable() {
        Fixture f;
        f.service->setSelectedWindows({{10, "app.a"}});
        f.send(frontmost(20, "app.b"));
        QCOMPARE(f.emitted, (std::vector<bool>{true, false}));
        // Window 20 is not selected, so the service is off task before being disabled.
        QVERIFY(!f.service->isOnTask());

        // Off and on again with nothing changed: nothing emitted.
        f.service->setEnabled(false);
        // While disabled, isOnTask reports true, yet no value is emitted for it (see the vector
        // checked below).
        QVERIFY(f.service->isOnTask());
        // On re-enabling, the real answer is still false, which equals the last emitted value, so
        // nothing is emitted; the repeated call is a no-op.
        f.service->setEnabled(true);
        f.service->setEnabled(true);
        QCOMPARE(f.emitted, (std::vector<bool>{true, false}));

        // While disabled the state still follows events, silently; enabling emits what changed.
        f.service->setEnabled(false);
        // These events change the state silently: window 21 would be off task, and window 10
        // leaves it on task. No emission happens while disabled.
        f.send(frontmost(10, "app.a"));
        f.send(frontmost(21, "app.c"));
        f.send(frontmost(10, "app.a"));
        QCOMPARE(f.emitted, (std::vector<bool>{true, false}));
        // True here whether or not the state followed the events, because a disabled service
        // reports true; the emission on enabling is what shows it did follow them.
        QVERIFY(f.service->isOnTask());
        f.service->setEnabled(true);
        // Enabling compares the current answer, true, with the last emitted false, and emits the
        // difference.
        QCOMPARE(f.emitted, (std::vector<bool>{true, false, true}));
    }

    // A new title on the same window is judged at once (a browser switching tabs), and new rules judge the
    // title the last event carried.
    void titleChangesAndRulesJudgeAtOnce() {
        Fixture f;
        // The selection change emits the first true. With the first event below, the selected
        // window stays on task (picked), so nothing more is emitted for it.
        f.service->setSelectedWindows({{10, "org.browser"}});
        // First list: distraction phrases; second: task words, the same order judge's TitleRules
        // uses in the title-rules tests.
        f.service->setTitleRules({PhraseList({"YouTube"}), PhraseList({"thesis"})});
        f.send(frontmost(10, "org.browser", "Project docs - Browser"));
        // Same window id, new title: the distraction phrase outranks the picked window, so the
        // answer turns false. matched holds the phrase as listed, not the text found in the title.
        f.send(frontmost(10, "org.browser", "Funny cats \u2014 YouTube - Browser"));
        QCOMPARE(f.service->verdict().reason, MonitorService::OnTaskReason::distraction);
        QCOMPARE(f.service->verdict().matched, std::string("YouTube"));
        // The terminal is not selected, but its title holds "thesis", so the task word puts it
        // back on task.
        f.send(frontmost(20, "org.terminal", "~/thesis/chapter2"));
        QCOMPARE(f.service->verdict().reason, MonitorService::OnTaskReason::taskWord);
        QCOMPARE(f.emitted, (std::vector<bool>{true, false, true}));

        // Clearing the rules re-judges the terminal title kept from the last event: an unselected
        // window, so it is off task with reason otherWindow, and that is emitted at once.
        f.service->setTitleRules({});
        QCOMPARE(f.emitted, (std::vector<bool>{true, false, true, false}));
        QCOMPARE(f.service->verdict().reason, MonitorService::OnTaskReason::otherWindow);
        // A title of the wrong type makes the event one to pass over.
        f.send(frontmost(10, "org.browser"));
        // The integer title makes this event ignored, so the verdict stays with selected window 10
        // and stays on task.
        f.send(frontmost(20, "org.terminal", 7));
        QVERIFY(f.service->isOnTask());
    }

    // Events of the wrong shape are passed over; the next well-formed one is handled as usual.
    void malformedEvents_data() {
        QTest::addColumn<EncodableValue>("bad");
        // Only a map is a frontmost event; a plain string or a list is ignored.
        QTest::newRow("not a map") << EncodableValue("window 11");
        QTest::newRow("list") << EncodableValue(EncodableList{11, "app.b"});
        QTest::newRow("windowId as string") << frontmost("11", "app.b");
        // windowId must be an integer; a double with a whole value is still rejected.
        QTest::newRow("windowId as double") << frontmost(11.0, "app.b");
        // bundleId must be a string (or null, as other tests send); an int or a list is rejected.
        QTest::newRow("bundleId as int") << frontmost(11, 7);
        QTest::newRow("bundleId as list") << frontmost(11, EncodableList{"app.b"});
    }

    void malformedEvents() {
        QFETCH(EncodableValue, bad);
        Fixture f;
        // The selection change emits the first true, and the event for window 10 keeps it, so the
        // bad input arrives while the service is on task.
        f.service->setSelectedWindows({{10, "app.a"}});
        f.send(frontmost(10, "app.a"));
        f.send(bad);
        // An error event on the stream is ignored too; it does not end the service's handling of
        // later events.
        f.host->sink->error("boom", "an error event");
        flush();
        QVERIFY(f.service->isOnTask());
        // Window 12 is not selected, so a false emission proves the service still handles events
        // after the bad input and the error.
        f.send(frontmost(12, "app.c"));
        QCOMPARE(f.emitted, (std::vector<bool>{true, false}));
        f.send(frontmost(10, "app.a"));
        QCOMPARE(f.emitted, (std::vector<bool>{true, false, true}));
    }

    void selectionSnapshot() {
        Fixture f;
        // Window 10 appears twice: it keeps its first position but takes the later entry's
        // application id "a" over no id.
        f.service->setSelectedWindows({{30, "c"}, {10, std::nullopt}, {20, "b"}, {10, "a"}});
        const WindowSelection snapshot = f.service->selectedWindows();
        // Order of first appearance; a repeated window id takes the later application id.
        QCOMPARE(snapshot, (WindowSelection{{30, "c"}, {10, "a"}, {20, "b"}}));
        // The snapshot is a separate value; clearing the service's selection leaves its three
        // entries intact.
        f.service->setSelectedWindows({});
        QCOMPARE(snapshot.size(), size_t(3));
        QVERIFY(f.service->selectedWindows().empty());
    }

    void listWindows() {
        Fixture f;
        // The scripted host answers a method by looking up its name in replies.
        f.host->replies["listWindows"] = MethodResponse::success(EncodableList{
            EncodableMap{{"windowId", 7},
                         {"ownerPid", 100},
                         {"ownerName", "Editor"},
                         {"bundleId", "org.ed"},
                         {"title", "notes.txt"}},
            EncodableMap{{"windowId", std::int64_t(4'000'000'000)},
                         {"ownerPid", 101},
                         {"ownerName", "Term"},
                         {"bundleId", nullptr},
                         {"title", nullptr}},
        });
        const std::vector<WindowInfo> windows = await(f.service->listWindows());
        QCOMPARE(windows.size(), size_t(2));
        QVERIFY(windows[0] == (WindowInfo{7, 100, "Editor", "org.ed", "notes.txt"}));
        // A null bundleId and title become empty optionals rather than a failure.
        QVERIFY(windows[1] == (WindowInfo{4'000'000'000, 101, "Term", std::nullopt, std::nullopt}));

        // A null reply is read as an empty list, not as an error.
        f.host->replies["listWindows"] = MethodResponse::success(nullptr);
        QVERIFY(await(f.service->listWindows()).empty());
    }

    // Replies that cannot be read and host errors fail the request's future with the reason.
    void requestFailures_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<MethodResponse>("reply");
        QTest::addColumn<QString>("code");
        // Builds a well-formed window record in which only windowId varies, so one bad field can
        // be checked alone.
        const auto record = [](EncodableValue windowId) {
            return EncodableMap{{"windowId", std::move(windowId)},
                                {"ownerPid", 1},
                                {"ownerName", "A"},
                                {"bundleId", nullptr},
                                {"title", nullptr}};
        };
        QTest::newRow("list: error reply")
            << "listWindows" << true << MethodResponse::failure({"denied", "no", {}}) << "denied";
        // With no scripted reply the host does not know the method, and the request fails with
        // kNotImplementedCode.
        QTest::newRow("list: not implemented") << "listWindows" << false << MethodResponse() << kNotImplementedCode;
        QTest::newRow("list: not a list") << "listWindows" << true << MethodResponse::success("x") << kBadReplyCode;
        QTest::newRow("list: windowId as string")
            << "listWindows" << true << MethodResponse::success(EncodableList{record("7")}) << kBadReplyCode;
        // A single bad element fails the whole list, even though the first record is valid.
        QTest::newRow("list: element not a map")
            << "listWindows" << true << MethodResponse::success(EncodableList{record(1), 5}) << kBadReplyCode;
        QTest::newRow("thumbnail: error reply")
            << "windowThumbnail" << true << MethodResponse::failure({"bad_args", "m", {}}) << "bad_args";
        QTest::newRow("thumbnail: a string")
            << "windowThumbnail" << true << MethodResponse::success("png") << kBadReplyCode;
        QTest::newRow("available: not implemented")
            << "thumbnailsAvailable" << false << MethodResponse() << kNotImplementedCode;
        QTest::newRow("available: an int")
            << "thumbnailsAvailable" << true << MethodResponse::success(1) << kBadReplyCode;
        QTest::newRow("request access: error")
            << "requestThumbnailAccess" << true << MethodResponse::failure({"e", "m", {}}) << "e";
    }

    void requestFailures() {
        QFETCH(QString, request);
        QFETCH(bool, hasReply);
        QFETCH(MethodResponse, reply);
        QFETCH(QString, code);
        Fixture f;
        // Rows without a reply leave the method unscripted, so the host cannot answer it.
        if (hasReply) f.host->replies[request.toStdString()] = reply;
        std::optional<MethodError> error;
        // Picks the service call for the row's request name; every name other than the first three
        // falls to requestCaptureAccess, which only the "requestThumbnailAccess" rows reach.
        if (request == "listWindows")
            error = failure(f.service->listWindows());
        else if (request == "windowThumbnail")
            error = failure(f.service->thumbnail(3));
        else if (request == "thumbnailsAvailable")
            error = failure(f.service->canCaptureWindows());
        else
            error = failure(f.service->requestCaptureAccess());
        // Every row expects a failure, whose code is either the host's own or one of the service's
        // codes.
        QVERIFY(error);
        QCOMPARE(QString::fromStdString(error->code), code);
    }

    void thumbnailAndPermissions() {
        Fixture f;
        // The length is passed explicitly so the embedded zero byte stays part of the array.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
        f.host->replies["windowThumbnail"] = MethodResponse::success(EncodableValue::fromBytes(png));
        // The binary reply reaches the caller byte for byte.
        QCOMPARE(await(f.service->thumbnail(42)), std::optional<QByteArray>(png));
        QCOMPARE(f.host->calls.back().method, std::string("windowThumbnail"));
        // The request carries its argument as a map with the window id under "windowId".
        QVERIFY(f.host->calls.back().arguments == EncodableValue(EncodableMap{{"windowId", 42}}));
        f.host->replies["windowThumbnail"] = MethodResponse::success(nullptr);
        // A null reply means no thumbnail: an empty optional, not a failure.
        QCOMPARE(await(f.service->thumbnail(42)), std::optional<QByteArray>());

        // A null answer counts as false.
        for (const char* method : {"thumbnailsAvailable", "requestThumbnailAccess"}) {
            // Chooses the service call that matches the method currently being scripted.
            auto ask = [&] {
                return std::string(method) == "thumbnailsAvailable" ? f.service->canCaptureWindows()
                                                                    : f.service->requestCaptureAccess();
            };
            f.host->replies[method] = MethodResponse::success(true);
            QCOMPARE(await(ask()), true);
            f.host->replies[method] = MethodResponse::success(nullptr);
            QCOMPARE(await(ask()), false);
        }
    }

    // The application icon of a window: the host's PNG, or nothing when it has none or does not know the question;
    // a reply of the wrong shape or an error fails.
    void windowIcon_data() {
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<MethodResponse>("reply");
        QTest::addColumn<QByteArray>("expected");  // null: nothing
        QTest::addColumn<QString>("code");         // the error, empty: none
        const QByteArray png("\x89PNG\r\n\x1a\n\0\x02", 10);
        QTest::newRow("an icon") << true << MethodResponse::success(EncodableValue::fromBytes(png)) << png << QString();
        QTest::newRow("no icon") << true << MethodResponse::success(nullptr) << QByteArray() << QString();
        // Unlike listWindows, an unknown windowIcon method yields no icon instead of a failure.
        QTest::newRow("older host") << false << MethodResponse() << QByteArray() << QString();
        QTest::newRow("a string") << true << MethodResponse::success("png") << QByteArray() << kBadReplyCode;
        QTest::newRow("error") << true << MethodResponse::failure({"bad_args", "m", {}}) << QByteArray() << "bad_args";
    }

    void windowIcon() {
        QFETCH(bool, hasReply);
        QFETCH(MethodResponse, reply);
        QFETCH(QByteArray, expected);
        QFETCH(QString, code);
        Fixture f;
        if (hasReply) f.host->replies["windowIcon"] = reply;
        // failure() sends one request; on the success path await sends a second, so the checks at
        // the end look at whichever request came last.
        if (const auto error = failure(f.service->windowIcon(42))) {
            QCOMPARE(QString::fromStdString(error->code), code);
        } else {
            QVERIFY(code.isEmpty());
            // A null QByteArray in the expected column stands for an empty optional.
            QCOMPARE(await(f.service->windowIcon(42)),
                     expected.isNull() ? std::optional<QByteArray>() : std::optional<QByteArray>(expected));
        }
        // Checked on both paths: each request asked for windowIcon with window id 42.
        QCOMPARE(f.host->calls.back().method, std::string("windowIcon"));
        QVERIFY(f.host->calls.back().arguments == EncodableValue(EncodableMap{{"windowId", 42}}));
    }

    // The questions that hosts from before them do not know: not implemented (or null) means what such a host
    // did, watching and a permission worth asking for; a wrong answer still fails.
    void sessionQuestions_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("hasReply");
        QTest::addColumn<MethodResponse>("reply");
        QTest::addColumn<QString>("expected");  // "true", "false" or an error code
        // Both questions get the same six rows, so they are checked to behave alike.
        for (const QString& request :
             {QStringLiteral("watchingAvailable"), QStringLiteral("thumbnailAccessRequestable")}) {
            const QByteArray r = request.toUtf8();
            // A host that does not know the question is read as true.
            QTest::newRow(r + ": older host") << request << false << MethodResponse() << "true";
            QTest::newRow(r + ": true") << request << true << MethodResponse::success(true) << "true";
            QTest::newRow(r + ": false") << request << true << MethodResponse::success(false) << "false";
            // Null also reads as true here, whereas for thumbnailsAvailable null counts as false.
            QTest::newRow(r + ": null") << request << true << MethodResponse::success(nullptr) << "true";
            QTest::newRow(r + ": a string") << request << true << MethodResponse::success("no") << kBadReplyCode;
            QTest::newRow(r + ": error") << request << true << MethodResponse::failure({"e", "m", {}}) << "e";
        }
    }

    void sessionQuestions() {
        QFETCH(QString, request);
        QFETCH(bool, hasReply);
        QFETCH(MethodResponse, reply);
        QFETCH(QString, expected);
        Fixture f;
        if (hasReply) f.host->replies[request.toStdString()] = reply;
        const auto ask = [&] {
            return request == "watchingAvailable" ? f.service->watchingAvailable()
                                                  : f.service->canRequestCaptureAccess();
        };
        // Failing rows stop at the error code; the remaining rows ask a second time and compare
        // the boolean as text.
        if (const auto error = failure(ask())) {
            QCOMPARE(QString::fromStdString(error->code), expected);
            return;
        }
        QCOMPARE(await(ask()) ? QStringLiteral("true") : QStringLiteral("false"), expected);
    }

    // Injected operations replace the host requests.
    void injectedRequests() {
        LocalMessengerPair pair;
        // No stream handler or scripted host is set up on this pair, so the answer can only come
        // from the injected operation.
        MonitorService::Requests requests;
        // A ready future is already finished, so settle returns without waiting.
        requests.listWindows = [] { return QtFuture::makeReadyFuture(std::vector<WindowInfo>{{1, 2, "X", {}, {}}}); };
        MonitorService service(pair.app(), requests);
        QCOMPARE(await(service.listWindows()).size(), size_t(1));
    }

    void windowInfoValue_data() {
        QTest::addColumn<WindowInfo>("a");
        QTest::addColumn<WindowInfo>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<QString>("text");
        const WindowInfo base{7, 100, "Editor", "org.ed", "notes"};
        auto with = [&](auto change) {
            WindowInfo w = base;
            change(w);
            return w;
        };
        // The text leaves out ownerPid: the pid row has a different pid yet expects the same text
        // as the base.
        QTest::newRow("same") << base << base << true << "WindowInfo(7, Editor, org.ed, title: notes)";
        QTest::newRow("pid differs") << base << with([](WindowInfo& w) { w.ownerPid = 101; }) << false
                                     << "WindowInfo(7, Editor, org.ed, title: notes)";
        // An absent application id differs from an empty one, and the text shows it as "null".
        QTest::newRow("absent application id vs empty")
            << with([](WindowInfo& w) { w.appId.reset(); }) << with([](WindowInfo& w) { w.appId = ""; }) << false
            << "WindowInfo(7, Editor, null, title: notes)";
        QTest::newRow("absent title") << with([](WindowInfo& w) { w.title.reset(); })
                                      << with([](WindowInfo& w) { w.title = "other"; }) << false
                                      << "WindowInfo(7, Editor, org.ed, title: null)";
    }

    void windowInfoValue() {
        QFETCH(WindowInfo, a);
        QFETCH(WindowInfo, b);
        QFETCH(bool, equal);
        QFETCH(QString, text);
        QCOMPARE(a == b, equal);
        QCOMPARE(QString::fromStdString(a.toString()), text);
        // Equal values must hash alike; for these unequal rows the test also requires different
        // hashes.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
        else
            QVERIFY(qHash(a) != qHash(b));
        // QSet relies on qHash and ==, so equal values collapse to one element.
        QSet<WindowInfo> set{a, b};
        QCOMPARE(set.size(), equal ? 1 : 2);
    }
};

// A QCoreApplication main: the event loop that flush and qWaitFor drive exists without any GUI.
QTEST_GUILESS_MAIN(TestMonitorService)
#include "tst_monitor_service.moc"
