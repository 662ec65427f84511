/*
 * Two Endpoints point at each other, and send posts a queued call onto the peer's context object,
 * so the peer's handler runs later from the event loop. The reply function given to that handler
 * is one-shot and posts back onto the sender's context, so replies are asynchronous too. Bytes are
 * deep-copied at each hop. QPointer guards drop any delivery whose endpoint is gone.
 */
#include "toolkit/channels/binary_messenger.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <unordered_map>

namespace pestrel {

namespace {

// A copy that shares no storage with `bytes`.
QByteArray deepCopy(const QByteArray& bytes) {
    // Building from pointer and size allocates fresh storage, where a plain QByteArray copy would
    // share it implicitly.
    return QByteArray(bytes.constData(), bytes.size());
}

}  // namespace

class LocalMessengerPair::Endpoint final : public BinaryMessenger {
public:
    void connectTo(Endpoint* peer) { peer_ = peer; }

    void send(const std::string& channel, const QByteArray& message, BinaryReply onReply) override {
        BinaryReply reply = replyTo(std::move(onReply));
        // The QPointer lets the queued lambda detect that the peer's context, and with it the
        // peer, was destroyed before delivery. The raw pointer is used only after that check.
        QPointer<QObject> peerContext(&peer_->context_);
        Endpoint* peer = peer_;
        QMetaObject::invokeMethod(
            &peer_->context_,
            [peer, peerContext, channel, bytes = deepCopy(message), reply]() {
                if (!peerContext) return;
                const auto it = peer->handlers_.find(channel);
                // An unhandled channel still answers with empty bytes, so the sender's callback
                // runs just as for a handler's reply.
                if (it == peer->handlers_.end()) {
                    reply(QByteArray());
                    return;
                }
                // Holding the handler keeps it alive even if it replaces itself while running.
                const auto handler = it->second;
                (*handler)(bytes, reply);
            },
            Qt::QueuedConnection);
    }

    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
        if (handler) {
            // Kept behind shared_ptr so a handler that is running keeps its own copy alive if it
            // is replaced or removed during the call.
            handlers_[channel] = std::make_shared<BinaryMessageHandler>(std::move(handler));
        } else {
            handlers_.erase(channel);
        }
    }

private:
    // A one-shot reply function that delivers a copy of the reply to `onReply` on this side's event loop.
    BinaryReply replyTo(BinaryReply onReply) {
        // Every copy of the returned function shares this flag, so a second call through any copy
        // is ignored.
        auto replied = std::make_shared<bool>(false);
        QPointer<QObject> context(&context_);
        return [replied, context, onReply = std::move(onReply)](const QByteArray& reply) {
            if (*replied) return;
            *replied = true;
            if (!context || !onReply) return;
            QMetaObject::invokeMethod(
                context.data(), [onReply, bytes = deepCopy(reply)]() { onReply(bytes); }, Qt::QueuedConnection);
        };
    }

    QObject context_;
    Endpoint* peer_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<BinaryMessageHandler>> handlers_;
};

LocalMessengerPair::LocalMessengerPair() : host_(std::make_unique<Endpoint>()), app_(std::make_unique<Endpoint>()) {
    host_->connectTo(app_.get());
    app_->connectTo(host_.get());
}

LocalMessengerPair::~LocalMessengerPair() = default;

BinaryMessenger& LocalMessengerPair::host() {
    return *host_;
}
BinaryMessenger& LocalMessengerPair::app() {
    return *app_;
}

}  // namespace pestrel
