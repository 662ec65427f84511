/*
 * The probe owns both ends of a local messenger pair. The monitor plug-in answers on the host end
 * with the given window system. The app end listens for frontmost-window events, appending each to
 * `received`, and sends method calls that the probe waits on by spinning the Qt event loop.
 * listWindows turns the reply's list into ListedWindow records, which listed, count and announces
 * compare by app id.
 */
#pragma once

// The app's side of the monitor channels for tests of a real window backend: a messenger pair with the monitor
// plug-in registered on its host side, the window list as the app reads it, and every frontmost-window event.

#include "host/monitor_plugin.h"

#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pestrel::test {

struct ListedWindow {
    std::int64_t windowId = 0;
    std::int64_t ownerPid = -1;
    std::string ownerName;
    std::optional<std::string> appId;
    std::optional<std::string> title;
};

// Gives nothing for a null value or for one that is not a string.
inline std::optional<std::string> textOf(const EncodableValue* value) {
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

class MonitorProbe final {
public:
    explicit MonitorProbe(std::shared_ptr<WindowSystem> system)
        : plugin_(MonitorPlugin::registerWith(pair_.host(), std::move(system))),
          events_(EventChannel(pair_.app(), kFrontmostWindowChannel).listen()) {
        // The subscription is the connection's context, so the handler stops once events_ is
        // destroyed.
        QObject::connect(events_.get(), &EventSubscription::event, events_.get(),
                         [this](const EncodableValue& event) { received.push_back(event); });
    }

    MethodResponse call(const std::string& method, const EncodableValue& arguments = {}) {
        auto future = MethodChannel(pair_.app(), kMonitorChannel).invokeMethod(method, arguments);
        // Waits up to 10 s while processing events; on timeout it returns a default
        // MethodResponse.
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) return {};
        return future.result();
    }
    std::vector<ListedWindow> listWindows() {
        std::vector<ListedWindow> windows;
        const MethodResponse response = call("listWindows");
        const EncodableList* list = response.result.asList();
        if (!list) return windows;
        for (const EncodableValue& record : *list) {
            ListedWindow w;
            // Missing numbers default to 0 and -1, and the app id comes from the record's bundleId
            // field.
            w.windowId = record.find("windowId")->asInt().value_or(0);
            w.ownerPid = record.find("ownerPid")->asInt().value_or(-1);
            w.ownerName = textOf(record.find("ownerName")).value_or("");
            w.appId = textOf(record.find("bundleId"));
            w.title = textOf(record.find("title"));
            windows.push_back(std::move(w));
        }
        return windows;
    }
    std::optional<ListedWindow> listed(const std::string& appId) {
        for (ListedWindow& w : listWindows()) {
            if (w.appId == appId) return w;
        }
        return std::nullopt;
    }
    int count(const std::string& appId) {
        int n = 0;
        for (const ListedWindow& w : listWindows()) n += w.appId == appId;
        return n;
    }
    // Whether the last event names `window`, within `timeout` ms.
    bool announces(const ListedWindow& window, int timeout = 5000) {
        // Only the newest event counts, so a matching event that a later one has overtaken does
        // not satisfy the wait.
        return QTest::qWaitFor(
            [&] {
                return !received.empty() && received.back().find("windowId")->asInt() == window.windowId &&
                       textOf(received.back().find("bundleId")) == window.appId;
            },
            timeout);
    }

    std::vector<EncodableValue> received;

private:
    // Declared first so that it is built before plugin_ and events_, whose initializers use its
    // two ends.
    LocalMessengerPair pair_;
    std::shared_ptr<MonitorPlugin> plugin_;
    std::unique_ptr<EventSubscription> events_;
};

}  // namespace pestrel::test
