#pragma once

// The host side of the monitor channels for tests: counts listens and cancels, keeps the event sink so a test
// can report frontmost windows, and answers requests from a script (per method, or per call).

#include <QCoreApplication>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_service.h"
#include "toolkit/channels/channels.h"

namespace pestrel::test {

// The host side of both channels: counts listens and cancels, keeps the sink, answers requests from a script.
class ScriptedHost final : public StreamHandler {
public:
    explicit ScriptedHost(BinaryMessenger& messenger) {
        MethodChannel(messenger, kMonitorChannel)
            .setMethodCallHandler([this](const MethodCall& call, MethodResult result) {
                calls.push_back(call);
                if (answer) {
                    if (std::optional<MethodResponse> reply = answer(call)) {
                        result.success(reply->result);
                        return;
                    }
                }
                const auto it = replies.find(call.method);
                if (it == replies.end())
                    result.notImplemented();
                else if (it->second.isError())
                    result.error(it->second.error.code, it->second.error.message);
                else
                    result.success(it->second.result);
            });
    }

    std::optional<MethodError> onListen(const EncodableValue&, EventSink eventSink) override {
        ++listens;
        sink = eventSink;
        return std::nullopt;
    }
    std::optional<MethodError> onCancel(const EncodableValue&) override {
        ++cancels;
        return std::nullopt;
    }

    int listens = 0;
    int cancels = 0;
    std::optional<EventSink> sink;
    std::map<std::string, MethodResponse> replies;
    // Asked first, for answers that depend on the arguments (a picture per window); nothing: the replies decide.
    std::function<std::optional<MethodResponse>(const MethodCall&)> answer;
    std::vector<MethodCall> calls;
};

// A frontmost-window event; the title only when given.
inline EncodableValue frontmost(EncodableValue windowId, EncodableValue appId,
                                std::optional<EncodableValue> title = std::nullopt) {
    EncodableMap event{{"windowId", std::move(windowId)}, {"bundleId", std::move(appId)}};
    if (title) event.emplace("title", std::move(*title));
    return event;
}

// Lets the messenger deliver everything queued (delivery always goes through the event loop).
inline void flush() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Registers `host` as the stream handler of the frontmost-window channel on `messenger` (the host's end).
inline void serveFrontmostWindow(BinaryMessenger& messenger, std::shared_ptr<ScriptedHost> host) {
    EventChannel(messenger, kFrontmostWindowChannel).setStreamHandler(std::move(host));
}

}  // namespace pestrel::test
