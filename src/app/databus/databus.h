#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

#include <string>

#include "engine/models.h"

namespace pestrel {

// Tells other software on this computer that a focus session has finished: one JSON message posted to a
// loopback HTTP endpoint and then forgotten. No answer is read and every failure is dropped silently.
class DataBus final {
public:
    // The endpoint every post goes to unless another one is given.
    static QUrl defaultEndpoint();

    explicit DataBus(QUrl endpoint = defaultEndpoint());
    DataBus(const DataBus&) = delete;
    DataBus& operator=(const DataBus&) = delete;

    // Posts the summary of a finished session: its name (UTF-8), score in percent, number of focus windows and
    // focus time. Returns at once; the post runs on the event loop.
    void sendSessionComplete(const std::string& name, int scorePercent, int focusWindows, Duration duration);

    // Posts started and not yet completed, failed or abandoned.
    int pendingPosts() const { return pending_; }

    // How long a post may take before it is abandoned.
    static constexpr int kTimeoutMs = 1000;
    // How much of an answer is read (and dropped) before the post is abandoned: whatever listens on the port
    // cannot make Pestrel take in more.
    static constexpr qint64 kMaxReplyBytes = 4096;

private:
    // Starts one post of the body; it ends by itself when it completes, fails or times out.
    void send(const QByteArray& body);

    QUrl endpoint_;
    int pending_ = 0;
    // Last, so it goes first: replies it aborts on the way out still find the counter alive.
    QNetworkAccessManager client_;
};

}  // namespace pestrel
