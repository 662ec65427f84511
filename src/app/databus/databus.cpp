#include "databus/databus.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace pestrel {

QUrl DataBus::defaultEndpoint() {
    return QUrl(QStringLiteral("http://127.0.0.1:9800/apps/Pestrel/send"));
}

DataBus::DataBus(QUrl endpoint) : endpoint_(std::move(endpoint)) {
    // The endpoint is on this machine: a proxy from the environment must not carry the post elsewhere.
    client_.setProxy(QNetworkProxy::NoProxy);
}

void DataBus::sendSessionComplete(const std::string& name, int scorePercent, int focusWindows, Duration duration) {
    std::string content = "Session completed: " + name + ", " + std::to_string(focusWindows) +
                          (focusWindows == 1 ? " focus window, " : " focus windows, ") + std::to_string(scorePercent) +
                          "% on-task";
    nlohmann::ordered_json metadata = {
        {"name", name},
        {"scorePercent", scorePercent},
        {"focusWindows", focusWindows},
        {"durationMs", std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()},
    };
    nlohmann::ordered_json message = {
        {"content", std::move(content)},
        {"role", "assistant"},
        {"metadata", std::move(metadata)},
    };
    // A name that is not valid UTF-8 is carried with the bad bytes replaced rather than dropping the post.
    send(QByteArray::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void DataBus::send(const QByteArray& body) {
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    // The summary never leaves the loopback interface: a redirect is an answer like any other, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = client_.post(request, body);
    ++pending_;
    // Abandon the post after the time limit, however the other side trickles its answer.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(kTimeoutMs);
    // The answer, its status and every error are ignored: what arrives is dropped as it comes, and an answer
    // longer than a few KiB ends the post.
    reply->setReadBufferSize(kMaxReplyBytes);
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, taken = qint64{0}]() mutable {
        taken += reply->skip(reply->bytesAvailable());
        if (taken > kMaxReplyBytes) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        --pending_;
        reply->deleteLater();
    });
}

}  // namespace pestrel
