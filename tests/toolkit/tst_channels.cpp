/*
 * Tests method and event channels over an in-process pair of messengers, whose host and app ends
 * answer each other later through the event loop rather than synchronously. Each method call gets
 * exactly one reply. A missing, removed or refusing handler becomes notImplemented or an error
 * response, and bytes that do not decode become errors with kMalformedMessageCode. Event
 * subscriptions carry success, error and end-of-stream events from listen until cancel.
 * RecordingStreamHandler sits on the host side: it logs each listen and cancel and keeps the
 * latest sink, so that tests can push events through it. Results are polled with QTRY because
 * delivery happens later.
 */
#include "toolkit/channels/channels.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace pestrel;

namespace {

// A stream handler that records what it is asked and keeps the latest sink.
class RecordingStreamHandler final : public StreamHandler {
public:
    // Logs the arguments in debug form, keeps the sink and, if asked, sends "first" at once.
    // Returning refuse accepts the listen when it is empty and refuses it with that error
    // otherwise.
    std::optional<MethodError> onListen(const EncodableValue& arguments, EventSink eventSink) override {
        calls.push_back("listen " + toDebugString(arguments));
        // The sink is stored even when the listen is refused, so a test cannot use "sink is set"
        // alone to tell which listen arrived.
        sink = eventSink;
        if (sendOnListen) eventSink.success("first");
        return refuse;
    }
    std::optional<MethodError> onCancel(const EncodableValue&) override {
        calls.push_back("cancel");
        return std::nullopt;
    }

    // The log holds one entry per request, in order: "listen <arguments>" or "cancel".
    std::vector<std::string> calls;
    std::optional<EventSink> sink;
    std::optional<MethodError> refuse;
    bool sendOnListen = false;
};

}  // namespace

class TestChannels final : public QObject {
    Q_OBJECT
private slots:
    void methodCallRoundTrip();
    void answersWithoutAHandler_data();
    void answersWithoutAHandler();
    void deferredReplyOnlyFirstCounts();
    void malformedCallGetsAnErrorReply();
    void messagesAreCopies();
    void eventsFlowWhileListening();
    void listenCancelListenRestarts();
    void refusedListenAndEndOfStream();
    void newListenReplacesTheOldSubscription();
};

void TestChannels::methodCallRoundTrip() {
    LocalMessengerPair pair;
    // The host channel is a temporary, but its handler stays registered under "c" after the
    // temporary is destroyed, as every later call here relies on.
    MethodChannel(pair.host(), "c").setMethodCallHandler([](const MethodCall& call, const MethodResult& result) {
        // Echoes the method name and its arguments back as a two-element list.
        result.success(EncodableList{call.method, call.arguments});
    });
    MethodChannel app(pair.app(), "c");

    std::optional<MethodResponse> got;
    app.invokeMethod("echo", EncodableMap{{"k", 1}}, [&got](const MethodResponse& r) { got = r; });
    QVERIFY(!got);  // never synchronous
    QTRY_VERIFY(got);
    QVERIFY(*got == MethodResponse::success(EncodableList{"echo", EncodableMap{{"k", 1}}}));

    // The overload without a callback returns a future. Arguments left out arrive at the host as
    // null, as the expected list shows.
    QFuture<MethodResponse> future = app.invokeMethod("again");
    QTRY_VERIFY(future.isFinished());
    QVERIFY(future.result() == MethodResponse::success(EncodableList{"again", nullptr}));
}

void TestChannels::answersWithoutAHandler_data() {
    QTest::addColumn<int>("handler");  // 0 none, 1 not implemented, 2 error, 3 removed again
    QTest::addColumn<int>("status");
    QTest::newRow("no handler") << 0 << int(MethodResponse::Status::notImplemented);
    QTest::newRow("handler says not implemented") << 1 << int(MethodResponse::Status::notImplemented);
    QTest::newRow("handler errs") << 2 << int(MethodResponse::Status::error);
    QTest::newRow("handler removed") << 3 << int(MethodResponse::Status::notImplemented);
}

void TestChannels::answersWithoutAHandler() {
    QFETCH(int, handler);
    QFETCH(int, status);
    LocalMessengerPair pair;
    MethodChannel host(pair.host(), "c");
    if (handler == 1) host.setMethodCallHandler([](const MethodCall&, const MethodResult& r) { r.notImplemented(); });
    if (handler == 2 || handler == 3) {
        host.setMethodCallHandler([](const MethodCall&, const MethodResult& r) { r.error("e", "m", 7); });
    }
    // An empty handler removes the one set just before, so the call is answered as if none had
    // ever been set.
    if (handler == 3) host.setMethodCallHandler({});
    auto future = MethodChannel(pair.app(), "c").invokeMethod("x");
    QTRY_VERIFY(future.isFinished());
    QCOMPARE(int(future.result().status), status);
    // The error keeps its code, message and details (here 7) across the round trip.
    if (handler == 2) QVERIFY(future.result().error == (MethodError{"e", "m", 7}));
}

// The handler keeps a copy of the result object and answers later. Only the first answer reaches
// the caller; the later success and error are dropped.
void TestChannels::deferredReplyOnlyFirstCounts() {
    LocalMessengerPair pair;
    std::optional<MethodResult> pending;
    MethodChannel(pair.host(), "c").setMethodCallHandler([&pending](const MethodCall&, const MethodResult& r) {
        pending = r;
    });
    int replies = 0;
    std::optional<MethodResponse> got;
    MethodChannel(pair.app(), "c").invokeMethod("slow", {}, [&](const MethodResponse& r) {
        ++replies;
        got = r;
    });
    QTRY_VERIFY(pending);
    // The short wait shows that no reply arrives before the handler answers.
    QTest::qWait(20);
    QVERIFY(!got);
    pending->success(1);
    pending->success(2);
    pending->error("late", "ignored");
    QTRY_VERIFY(got);
    // Gives any second reply time to arrive before counting replies.
    QTest::qWait(20);
    QCOMPARE(replies, 1);
    QVERIFY(*got == MethodResponse::success(1));
}

void TestChannels::malformedCallGetsAnErrorReply() {
    LocalMessengerPair pair;
    bool reached = false;
    MethodChannel(pair.host(), "c").setMethodCallHandler([&reached](const MethodCall&, const MethodResult& r) {
        reached = true, r.success();
    });
    std::optional<QByteArray> reply;
    // These bytes do not decode as a method call, so the channel answers with an error envelope on
    // its own and never reaches the handler.
    pair.app().send("c", QByteArray::fromHex("07ffffffff7f61"), [&reply](const QByteArray& r) { reply = r; });
    QTRY_VERIFY(reply);
    QVERIFY(!reached);
    const MethodResponse response = decodeEnvelope(*reply);
    QVERIFY(response.isError());
    QCOMPARE(response.error.code, std::string(kMalformedMessageCode));
}

void TestChannels::messagesAreCopies() {
    LocalMessengerPair pair;
    QByteArray received;
    QByteArray reply("pong");
    pair.host().setMessageHandler("raw", [&](const QByteArray& message, const BinaryReply& r) {
        received = message;
        r(reply);
        reply[0] = 'X';  // the replier changes its buffer after answering
    });
    QByteArray message("ping");
    QByteArray answer;
    pair.app().send("raw", message, [&answer](const QByteArray& r) { answer = r; });
    message[0] = 'X';  // the sender changes its buffer after sending
    QTRY_VERIFY(!answer.isEmpty());
    QCOMPARE(received, QByteArray("ping"));
    QCOMPARE(answer, QByteArray("pong"));
}

void TestChannels::eventsFlowWhileListening() {
    LocalMessengerPair pair;
    // Held through a shared pointer because the channel keeps the handler too, while the test goes
    // on reading its log and sink.
    auto handler = std::make_shared<RecordingStreamHandler>();
    handler->sendOnListen = true;
    EventChannel(pair.host(), "e").setStreamHandler(handler);

    auto sub = EventChannel(pair.app(), "e").listen(EncodableMap{{"a", 1}});
    // The spies are attached after listen returns and still catch "first", because events are
    // delivered later through the event loop.
    QSignalSpy events(sub.get(), &EventSubscription::event);
    QSignalSpy errors(sub.get(), &EventSubscription::errorEvent);
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(handler->calls, std::vector<std::string>{R"(listen {"a": 1})"});
    handler->sink->success(2);
    // The error goes to errorEvent and is not counted as an event. The success events keep their
    // order: "first", 2, 3.
    handler->sink->error("code", "message");
    handler->sink->success(3);
    QTRY_COMPARE(events.count(), 3);
    QCOMPARE(errors.count(), 1);
    QVERIFY(events.at(0).at(0).value<EncodableValue>() == EncodableValue("first"));
    QVERIFY(events.at(1).at(0).value<EncodableValue>() == EncodableValue(2));
    QVERIFY(events.at(2).at(0).value<EncodableValue>() == EncodableValue(3));
    QVERIFY(errors.at(0).at(0).value<MethodError>() == (MethodError{"code", "message", {}}));

    // Bytes that are no envelope become an error event; the stream goes on.
    pair.host().send("e", QByteArray::fromHex("00ff"));
    // The normal event that follows shows the stream survived the bad bytes.
    handler->sink->success(4);
    QTRY_COMPARE(events.count(), 4);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.at(1).at(0).value<MethodError>().code, std::string(kMalformedMessageCode));

    // Destroying the subscription cancels; the old sink then drops events.
    sub.reset();
    // The cancel reaches the host later, so the log is polled until it holds the listen and the
    // cancel.
    QTRY_COMPARE(handler->calls.size(), std::size_t{2});
    QCOMPARE(handler->calls.back(), std::string("cancel"));
    QVERIFY(!handler->sink->isActive());
}

void TestChannels::listenCancelListenRestarts() {
    LocalMessengerPair pair;
    auto handler = std::make_shared<RecordingStreamHandler>();
    EventChannel(pair.host(), "e").setStreamHandler(handler);
    EventChannel app(pair.app(), "e");

    auto sub = app.listen();
    QTRY_VERIFY(handler->sink);
    const EventSink first = *handler->sink;
    // The subscription turns inactive at once, before the host has even seen the cancel.
    sub->cancel();
    QVERIFY(!sub->isActive());
    QTRY_COMPARE(handler->calls.size(), std::size_t{2});
    // A sink copied before the cancel goes inactive too, so copies share their subscription's
    // state.
    QVERIFY(!first.isActive());

    auto again = app.listen();
    QSignalSpy events(again.get(), &EventSubscription::event);
    QTRY_COMPARE(handler->calls.size(), std::size_t{3});
    QVERIFY(handler->sink->isActive());
    // The stale copy's event must be dropped. The extra wait and recount confirm it never arrives
    // late.
    first.success("stale");
    handler->sink->success("fresh");
    QTRY_COMPARE(events.count(), 1);
    QTest::qWait(20);
    QCOMPARE(events.count(), 1);
    QVERIFY(events.at(0).at(0).value<EncodableValue>() == EncodableValue("fresh"));
    // A listen with no arguments logs as "listen null".
    QCOMPARE(handler->calls, (std::vector<std::string>{"listen null", "cancel", "listen null"}));
}

void TestChannels::refusedListenAndEndOfStream() {
    LocalMessengerPair pair;
    auto handler = std::make_shared<RecordingStreamHandler>();
    handler->refuse = MethodError{"no", "not now", {}};
    EventChannel(pair.host(), "e").setStreamHandler(handler);
    auto refused = EventChannel(pair.app(), "e").listen();
    QSignalSpy refusals(refused.get(), &EventSubscription::errorEvent);
    QTRY_COMPARE(refusals.count(), 1);
    // A refused listen reaches the subscription as an error event carrying the handler's own
    // error.
    QVERIFY(refusals.at(0).at(0).value<MethodError>() == *handler->refuse);

    handler->refuse.reset();
    auto sub = EventChannel(pair.app(), "e").listen();
    QSignalSpy done(sub.get(), &EventSubscription::done);
    // The log count separates this listen from the refused one, which had already set the sink.
    QTRY_VERIFY(handler->sink && handler->calls.size() == 2);
    handler->sink->endOfStream();
    QTRY_COMPARE(done.count(), 1);
    QVERIFY(!sub->isActive());
    QVERIFY(!handler->sink->isActive());
    sub.reset();  // an ended stream is not cancelled again
    // The wait gives a stray cancel time to arrive before the log is counted.
    QTest::qWait(20);
    QCOMPARE(handler->calls.size(), std::size_t{2});
}

void TestChannels::newListenReplacesTheOldSubscription() {
    LocalMessengerPair pair;
    auto handler = std::make_shared<RecordingStreamHandler>();
    EventChannel(pair.host(), "e").setStreamHandler(handler);
    auto oldSub = EventChannel(pair.app(), "e").listen();
    QSignalSpy oldEvents(oldSub.get(), &EventSubscription::event);
    auto newSub = EventChannel(pair.app(), "e").listen();
    QSignalSpy newEvents(newSub.get(), &EventSubscription::event);
    // A second listen on the same channel name makes the first subscription inactive. The host
    // sees two listens with no cancel between them.
    QTRY_COMPARE(handler->calls.size(), std::size_t{2});
    QVERIFY(!oldSub->isActive());
    oldSub.reset();  // sends no cancel: the newer listen is still wanted
    handler->sink->success(1);
    QTRY_COMPARE(newEvents.count(), 1);
    // Only the newer subscription receives the event.
    QCOMPARE(oldEvents.count(), 0);
    QCOMPARE(handler->calls, (std::vector<std::string>{"listen null", "listen null"}));
}

QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
