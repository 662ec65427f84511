// The data bus against a real HTTP listener on the loopback interface.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "databus/databus.h"
#include "support/loopback_listener.h"

using namespace pestrel;
using namespace std::chrono_literals;

using Listener = pestrel::test::LoopbackListener;

class TestDataBus final : public QObject {
    Q_OBJECT
private slots:
    void postsTheSummary_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("windows");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("morning") << QByteArray("Morning") << 87 << 3 << qint64(1'500'000'000)
                                 << QByteArray(
                                        "{\"content\":\"Session completed: Morning, 3 focus windows, 87% on-task\","
                                        "\"role\":\"assistant\",\"metadata\":{\"name\":\"Morning\",\"scorePercent\":87,"
                                        "\"focusWindows\":3,\"durationMs\":1500000}}");
        QTest::newRow("one window is singular")
            << QByteArray("Solo") << 100 << 1 << qint64(60'000'000)
            << QByteArray(
                   "{\"content\":\"Session completed: Solo, 1 focus window, 100% on-task\","
                   "\"role\":\"assistant\",\"metadata\":{\"name\":\"Solo\",\"scorePercent\":100,"
                   "\"focusWindows\":1,\"durationMs\":60000}}");
        QTest::newRow("zero windows are plural")
            << QByteArray("Empty") << 0 << 0 << qint64(0)
            << QByteArray(
                   "{\"content\":\"Session completed: Empty, 0 focus windows, 0% on-task\","
                   "\"role\":\"assistant\",\"metadata\":{\"name\":\"Empty\",\"scorePercent\":0,"
                   "\"focusWindows\":0,\"durationMs\":0}}");
        QTest::newRow("quotes, backslash and non-ASCII letters")
            << QByteArray("Deep \"work\" \\ Ærø – 東京") << 42 << 2 << qint64(1000)
            << QByteArray(
                   "{\"content\":\"Session completed: Deep \\\"work\\\" \\\\ Ærø – 東京, 2 focus windows, 42% "
                   "on-task\","
                   "\"role\":\"assistant\",\"metadata\":{\"name\":\"Deep \\\"work\\\" \\\\ Ærø – "
                   "東京\",\"scorePercent\":42,"
                   "\"focusWindows\":2,\"durationMs\":1}}");
        QTest::newRow("control character and invalid UTF-8 in the name")
            << QByteArray("a\nb\xff") << 5 << 2 << qint64(0)
            << QByteArray(
                   "{\"content\":\"Session completed: a\\nb"
                   "\xef\xbf\xbd"
                   ", 2 focus windows, 5% on-task\","
                   "\"role\":\"assistant\",\"metadata\":{\"name\":\"a\\nb"
                   "\xef\xbf\xbd"
                   "\",\"scorePercent\":5,"
                   "\"focusWindows\":2,\"durationMs\":0}}");
        QTest::newRow("duration truncated, never rounded up")
            << QByteArray("Trunc") << 50 << 2 << qint64(1'999'999)
            << QByteArray(
                   "{\"content\":\"Session completed: Trunc, 2 focus windows, 50% on-task\","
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
        QVERIFY(listener.listening());
        DataBus bus(listener.url());
        bus.sendSessionComplete(name.toStdString(), score, windows, Duration(durationUs));
        QTRY_COMPARE(listener.requests.size(), size_t(1));
        const pestrel::test::HttpRequest& request = listener.requests.front();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/apps/Pestrel/send"));
        QCOMPARE(request.contentType, QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.body, body);
        QTRY_COMPARE(bus.pendingPosts(), 0);
    }

    void defaultEndpointIsTheLoopbackPort() {
        QCOMPARE(DataBus::defaultEndpoint(), QUrl("http://127.0.0.1:9800/apps/Pestrel/send"));
    }

    // A listener that takes the request and never answers: the caller returns at once, a second post is not held
    // up by the first, and both are abandoned after about a second.
    void silentListenerIsAbandoned() {
        Listener listener(false);
        QVERIFY(listener.listening());
        DataBus bus(listener.url());
        QElapsedTimer sent;
        sent.start();
        bus.sendSessionComplete("First", 10, 2, 1s);
        bus.sendSessionComplete("Second", 20, 2, 1s);
        // Returned before the listener, which runs on this very thread, could have seen anything.
        QVERIFY(listener.requests.empty());
        QCOMPARE(bus.pendingPosts(), 2);

        QTRY_COMPARE(listener.requests.size(), size_t(2));
        QTRY_COMPARE_WITH_TIMEOUT(bus.pendingPosts(), 0, 5000);
        QTRY_COMPARE(listener.disconnects, 2);
        const qint64 abandonedAfter = sent.elapsed() - listener.disconnectTimer.elapsed();
        QVERIFY2(abandonedAfter >= 900 && abandonedAfter < 4000, QByteArray::number(abandonedAfter));
    }

    // Nothing listens: the refused post is dropped at once, without waiting for the time limit.
    void nothingListening() {
        QTcpServer reserve;
        QVERIFY(reserve.listen(QHostAddress::LocalHost, 0));
        const quint16 port = reserve.serverPort();
        reserve.close();

        DataBus bus(QUrl(QStringLiteral("http://127.0.0.1:%1/apps/Pestrel/send").arg(port)));
        bus.sendSessionComplete("Nobody", 1, 1, 1s);
        QCOMPARE(bus.pendingPosts(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(bus.pendingPosts(), 0, DataBus::kTimeoutMs - 100);
    }

    // A redirect is never followed: the summary goes to the one endpoint given, whatever its answer says.
    void redirectIsNotFollowed() {
        Listener elsewhere(true);
        Listener endpoint(true);
        QVERIFY(elsewhere.listening() && endpoint.listening());
        endpoint.redirectTo = elsewhere.url();
        DataBus bus(endpoint.url());
        bus.sendSessionComplete("Private", 90, 1, 1s);
        QTRY_COMPARE(endpoint.requests.size(), size_t(1));
        QTRY_COMPARE(bus.pendingPosts(), 0);
        QTest::qWait(100);
        QVERIFY(elsewhere.requests.empty());
    }

    // Destroying the bus with a post still open neither crashes nor blocks.
    void destroyedWhilePosting() {
        Listener listener(false);
        QVERIFY(listener.listening());
        {
            DataBus bus(listener.url());
            bus.sendSessionComplete("Gone", 1, 1, 1s);
            QTRY_COMPARE(listener.requests.size(), size_t(1));
        }
        QTRY_COMPARE(listener.disconnects, 1);
    }

    // Whatever holds the port answers with an endless body, as fast as the socket takes it: the bus reads a few
    // KiB of it and hangs up, long before the time limit would, and never buffers the flood.
    void floodingAnswerIsCutOff() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        qint64 written = 0;
        bool hungUp = false;
        QElapsedTimer sinceAnswer;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            const QByteArray chunk(64 * 1024, 'x');
            const auto pump = [socket, chunk, &written] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < chunk.size())
                    written += socket->write(chunk);
            };
            connect(socket, &QTcpSocket::readyRead, socket, [socket, pump, &sinceAnswer] {
                if (sinceAnswer.isValid() || !socket->readAll().contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000000000000\r\n\r\n");
                sinceAnswer.start();
                pump();
            });
            connect(socket, &QTcpSocket::bytesWritten, socket, pump);
            connect(socket, &QTcpSocket::disconnected, socket, [&hungUp] { hungUp = true; });
        });
        DataBus bus(QUrl(QStringLiteral("http://127.0.0.1:%1/apps/Pestrel/send").arg(server.serverPort())));
        bus.sendSessionComplete("Flooded", 50, 1, 1s);
        QTRY_VERIFY_WITH_TIMEOUT(hungUp, 10000);
        QCOMPARE(bus.pendingPosts(), 0);
        // What the bus took in is bounded by its limit; the rest of what was written sat in the sockets' buffers.
        QVERIFY2(written < 64 * 1024 * 1024, QByteArray::number(written));
    }
};

QTEST_GUILESS_MAIN(TestDataBus)
#include "tst_databus.moc"
