// The data bus against a real HTTP listener on the loopback interface.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

#include "bus/databus.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// One request as the Listener parsed it: method and path come from the request line, contentType
// from the Content-Type header, and body is exactly Content-Length bytes, or empty when that
// header is absent.
struct Request {
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

// A minimal HTTP/1.1 listener on 127.0.0.1 that records each request and answers it with 200, or never answers.
class Listener final : public QObject {
public:
    explicit Listener(bool answers) : answers_(answers) {
        // Port 0 lets the system pick a free port, which url() reads back, so tests never collide
        // on a fixed port.
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can cover several sockets, so the loop drains every pending
            // one.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Each socket gets its own buffer, shared with its readyRead lambda, so bytes that
                // arrive in pieces pile up until parse sees a whole request.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    parse(socket, *buffer);
                });
                // disconnectTimer starts at the first hang-up only, so its elapsed() measures time
                // since that first disconnect. silentListenerIsAbandoned relies on this.
                connect(socket, &QTcpSocket::disconnected, this, [this] {
                    ++disconnects;
                    if (!disconnectTimer.isValid())
                        disconnectTimer.start();
                });
            }
        });
    }

    // The path matches the one DataBus::defaultEndpoint uses, so postsTheSummary can check it
    // against the same string.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/apps/Pestrel/send").arg(server_.serverPort())); }

    // Requests from all connections, in the order they were completed.
    std::vector<Request> requests;
    int disconnects = 0;
    QElapsedTimer disconnectTimer;

private:
    // The loop lets several requests sitting in one buffer each be taken in turn. It returns as
    // soon as the header or the body is incomplete and leaves the buffer as it is for the next
    // readyRead.
    void parse(QTcpSocket* socket, QByteArray& buffer) {
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            // Lines are split on '\n' and trimmed, so the '\r' of each CRLF is dropped.
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            Request request{requestLine.value(0), requestLine.value(1), {}, {}};
            qsizetype length = 0;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray key = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                // Header names are lowercased before comparing, because HTTP header names are
                // case-insensitive.
                if (key == "content-length")
                    length = value.toLongLong();
                else if (key == "content-type")
                    request.contentType = value;
            }
            // 4 is the length of the blank-line separator. With the header ending at index 100 and
            // Content-Length 20, the request needs 124 bytes, and all 124 are consumed below.
            if (buffer.size() < headerEnd + 4 + length)
                return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            requests.push_back(request);
            // The reply is a fixed 200 with a two-byte body. When answers_ is false nothing is
            // written and the socket stays open until the client closes it.
            if (answers_)
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        }
    }

    QTcpServer server_;
    bool answers_;
};

}  // namespace

class TestDataBus final : public QObject {
    Q_OBJECT
private slots:
    // Each row gives name, score, focus windows and a duration in microseconds, plus the exact
    // body bytes expected. Key order, escaping and number formatting are therefore all pinned.
    void postsTheSummary_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("windows");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<QByteArray>("body");

        // 1,500,000,000 µs divided by 1000 gives durationMs 1500000.
        QTest::newRow("morning") << QByteArray("Morning") << 87 << 3 << qint64(1'500'000'000)
                                 << QByteArray("{\"content\":\"Session completed: Morning, 3 focus windows, 87% on-task\","
                                               "\"role\":\"assistant\",\"metadata\":{\"name\":\"Morning\",\"scorePercent\":87,"
                                               "\"focusWindows\":3,\"durationMs\":1500000}}");
        QTest::newRow("one window is singular")
            << QByteArray("Solo") << 100 << 1 << qint64(60'000'000)
            << QByteArray("{\"content\":\"Session completed: Solo, 1 focus window, 100% on-task\","
                          "\"role\":\"assistant\",\"metadata\":{\"name\":\"Solo\",\"scorePercent\":100,"
                          "\"focusWindows\":1,\"durationMs\":60000}}");
        QTest::newRow("zero windows are plural")
            << QByteArray("Empty") << 0 << 0 << qint64(0)
            << QByteArray("{\"content\":\"Session completed: Empty, 0 focus windows, 0% on-task\","
                          "\"role\":\"assistant\",\"metadata\":{\"name\":\"Empty\",\"scorePercent\":0,"
                          "\"focusWindows\":0,\"durationMs\":0}}");
        QTest::newRow("quotes, backslash and non-ASCII letters")
            << QByteArray("Deep \"work\" \\ Ærø – 東京") << 42 << 2 << qint64(1000)
            << QByteArray("{\"content\":\"Session completed: Deep \\\"work\\\" \\\\ Ærø – 東京, 2 focus windows, 42% on-task\","
                          "\"role\":\"assistant\",\"metadata\":{\"name\":\"Deep \\\"work\\\" \\\\ Ærø – 東京\",\"scorePercent\":42,"
                          "\"focusWindows\":2,\"durationMs\":1}}");
        // The newline is escaped as \n, and the 0xff byte never appears raw. The same three-byte
        // sequence takes its place in both content and metadata.name.
        QTest::newRow("control character and invalid UTF-8 in the name")
            << QByteArray("a\nb\xff") << 5 << 2 << qint64(0)
            << QByteArray("{\"content\":\"Session completed: a\\nb" "\xef\xbf\xbd" ", 2 focus windows, 5% on-task\","
                          "\"role\":\"assistant\",\"metadata\":{\"name\":\"a\\nb" "\xef\xbf\xbd" "\",\"scorePercent\":5,"
                          "\"focusWindows\":2,\"durationMs\":0}}");
        // 1,999,999 µs gives 1999 ms, not 2000: the conversion divides and drops the remainder.
        QTest::newRow("duration truncated, never rounded up")
            << QByteArray("Trunc") << 50 << 2 << qint64(1'999'999)
            << QByteArray("{\"content\":\"Session completed: Trunc, 2 focus windows, 50% on-task\","
                          "\"role\":\"assistant\",\"metadata\":{\"name\":\"Trunc\",\"scorePercent\":50,"
                          "\"focusWindows\":2,\"durationMs\":1999}}");
    }

    void postsTheSummary() {
        QFETCH(QByteArray, name);
        QFETCH(int, score);
        QFETCH(int, windows);
        QFETCH(qint64, durationUs);
        QFETCH(QByteArray, body);

        Listener listener(true);
        DataBus bus(listener.url());
        bus.sendSessionComplete(name.toStdString(), score, windows, Duration(durationUs));
        // The listener runs on this thread, so QTRY_COMPARE must spin the event loop for the
        // request to be read at all.
        QTRY_COMPARE(listener.requests.size(), size_t(1));
        const Request& request = listener.requests.front();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/apps/Pestrel/send"));
        QCOMPARE(request.contentType, QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.body, body);
        // Checked last: the post should leave the count only once the listener's 200 has come
        // back.
        QTRY_COMPARE(bus.pendingPosts(), 0);
    }

    void defaultEndpointIsTheLoopbackPort() {
        QCOMPARE(DataBus::defaultEndpoint(), QUrl("http://127.0.0.1:9800/apps/Pestrel/send"));
    }

    // A listener that takes the request and never answers: the caller returns at once, a second post is not held
    // up by the first, and both are abandoned after about a second.
    void silentListenerIsAbandoned() {
        // A silent listener keeps every connection open, so only the bus's own time limit can end
        // the posts.
        Listener listener(false);
        DataBus bus(listener.url());
        QElapsedTimer sent;
        sent.start();
        bus.sendSessionComplete("First", 10, 2, 1s);
        bus.sendSessionComplete("Second", 20, 2, 1s);
        // Returned before the listener, which runs on this very thread, could have seen anything.
        QVERIFY(listener.requests.empty());
        QCOMPARE(bus.pendingPosts(), 2);

        // Both requests reach the listener although neither is answered, which shows the posts
        // travel side by side.
        QTRY_COMPARE(listener.requests.size(), size_t(2));
        // 5000 ms leaves room well beyond the roughly one-second limit being measured.
        QTRY_COMPARE_WITH_TIMEOUT(bus.pendingPosts(), 0, 5000);
        QTRY_COMPARE(listener.disconnects, 2);
        // Sent 1300 ms ago with the first disconnect 250 ms ago gives 1050 ms from sending to
        // abandoning, inside the 900 to 4000 window.
        const qint64 abandonedAfter = sent.elapsed() - listener.disconnectTimer.elapsed();
        QVERIFY2(abandonedAfter >= 900 && abandonedAfter < 4000, QByteArray::number(abandonedAfter));
    }

    // Nothing listens: the refused post is dropped at once, without waiting for the time limit.
    void nothingListening() {
        // Binding to port 0 and closing at once yields a port that was just free, so the connect
        // below is expected to be refused.
        QTcpServer reserve;
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        const quint16 port = reserve.serverPort();
        reserve.close();

        DataBus bus(QUrl(QStringLiteral("http://127.0.0.1:%1/apps/Pestrel/send").arg(port)));
        bus.sendSessionComplete("Nobody", 1, 1, 1s);
        QCOMPARE(bus.pendingPosts(), 1);
        // The timeout stays 100 ms under the bus's own limit, so a pass means the refusal, not the
        // time limit, emptied the count.
        QTRY_COMPARE_WITH_TIMEOUT(bus.pendingPosts(), 0, DataBus::kTimeoutMs - 100);
    }

    // Destroying the bus with a post still open neither crashes nor blocks.
    void destroyedWhilePosting() {
        Listener listener(false);
        {
            DataBus bus(listener.url());
            bus.sendSessionComplete("Gone", 1, 1, 1s);
            // The bus is destroyed only once the request is really on the wire, so an open
            // connection is being torn down.
            QTRY_COMPARE(listener.requests.size(), size_t(1));
        }
        // Leaving the block destroyed the bus, and its connection must close rather than linger.
        QTRY_COMPARE(listener.disconnects, 1);
    }
};

// No GUI is needed for sockets, so a core application runs the tests.
QTEST_GUILESS_MAIN(TestDataBus)
#include "tst_databus.moc"
