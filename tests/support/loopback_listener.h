/*
 * Requests are collected per connection. Each accepted socket gets its own buffer, and every
 * readyRead appends to that buffer and hands it to parse. parse takes out as many complete
 * requests as the buffer holds, adds them to the public `requests` and writes a reply unless
 * answering is off. Tests read `requests`, `disconnects` and `disconnectTimer` directly.
 */
#pragma once

// A minimal HTTP/1.1 listener on 127.0.0.1 (any free port) for data-bus tests: it records every request and
// answers each with 200, or never answers when told so.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <vector>

namespace pestrel::test {

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

class LoopbackListener final : public QObject {
public:
    // Listens on `port` (0: any free one); `answers` false keeps every connection open without a reply.
    explicit LoopbackListener(bool answers = true, quint16 port = 0) : answers_(answers) {
        listening_ = server_.listen(QHostAddress::LocalHost, port);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Shared with the read handler, so the bytes of a request that arrives over
                // several reads stay with their own socket.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    parse(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, this, [this] {
                    ++disconnects;
                    // Started only at the first disconnect, so it measures the time since then.
                    if (!disconnectTimer.isValid()) disconnectTimer.start();
                });
            }
        });
    }

    bool listening() const { return listening_; }
    // The path is fixed; only the port follows the one the server was given.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/apps/Pestrel/send").arg(server_.serverPort())); }

    std::vector<HttpRequest> requests;
    int disconnects = 0;
    // When set, every request is answered with a temporary redirect (307, which keeps the method and body) here.
    QUrl redirectTo;
    QElapsedTimer disconnectTimer;

private:
    void parse(QTcpSocket* socket, QByteArray& buffer) {
        // Loops so that several requests arriving together are each taken out; it returns when the
        // headers or the body are still incomplete, and resumes at the next read.
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            HttpRequest request{requestLine.value(0), requestLine.value(1), {}, {}};
            qsizetype length = 0;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray key = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (key == "content-length") {
                    length = value.toLongLong();
                } else if (key == "content-type") {
                    request.contentType = value;
                }
            }
            // Example: the headers end at index 100 with Content-Length 5, so 109 bytes are
            // needed. The body is bytes 104 to 108, and all 109 bytes are dropped from the buffer.
            // Only Content-Length frames a body; without it the body is empty.
            if (buffer.size() < headerEnd + 4 + length) return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            requests.push_back(request);
            if (!answers_) continue;
            if (redirectTo.isValid()) {
                socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + redirectTo.toEncoded() +
                              "\r\nContent-Length: 0\r\n\r\n");
            } else {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            }
        }
    }

    QTcpServer server_;
    bool answers_;
    bool listening_ = false;
};

}  // namespace pestrel::test
