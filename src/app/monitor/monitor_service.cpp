/*
 * Turns the host's window monitor into an on-task judgment. Each host question is a function in
 * `requests_`; the constructor fills every one not supplied with a default that calls the monitor
 * method channel and checks the reply's shape, so a failing or malformed reply fails the future
 * with `ChannelCallError`. Frontmost-window events arrive on an event channel and `handleEvent`
 * stores them as `last_`. Any change to the last event, the window selection or the title rules
 * calls `rejudge`, which recomputes the verdict and, while enabled, publishes either an on-task
 * change or an explanation change. `shutDown`, also run by the destructor, cancels the
 * subscription and closes the published streams.
 */
#include "monitor/monitor_service.h"

#include <QHashFunctions>

#include <algorithm>

#include "monitor/on_task_reason.h"
#include "toolkit/channels/binary_messenger.h"
#include "toolkit/channels/event_channel.h"
#include "toolkit/channels/method_channel.h"
#include "toolkit/core/app_id.h"

namespace pestrel {

namespace {

// A string or null entry of a map: the string, nothing for null or a missing key, and false in `ok` for any
// other type.
std::optional<std::string> optionalString(const EncodableValue& map, const char* key, bool& ok) {
    // A missing key and a null value give the same result. `ok` is only ever set to false, so a
    // caller can check several keys against one flag.
    const EncodableValue* value = map.find(key);
    if (value == nullptr || value->isNull()) return std::nullopt;
    if (const std::string* text = value->asString()) return *text;
    ok = false;
    return std::nullopt;
}

// The result of a successful reply; a failed future for an error reply or a method the host does not implement.
EncodableValue resultOrThrow(const MethodResponse& response, const char* method) {
    // Throwing inside the continuation fails the returned future, which carries the host's own
    // error.
    if (response.isError()) throw ChannelCallError(response.error);
    if (response.isNotImplemented())
        throw ChannelCallError(
            MethodError{kNotImplementedCode, std::string(kMonitorChannel) + " does not implement " + method, {}});
    return response.result;
}

ChannelCallError badReply(const char* method, const EncodableValue& result) {
    return ChannelCallError(
        MethodError{kBadReplyCode, std::string("unexpected reply to ") + method + ": " + toDebugString(result), {}});
}

// A bool reply where null counts as false.
QFuture<bool> invokeBool(BinaryMessenger& messenger, const char* method) {
    return MethodChannel(messenger, kMonitorChannel)
        .invokeMethod(method)
        .then(QtFuture::Launch::Sync, [method](const MethodResponse& response) {
            // Any result that is neither null nor a bool fails with the bad-reply code.
            const EncodableValue result = resultOrThrow(response, method);
            if (result.isNull()) return false;
            if (const auto value = result.asBool()) return *value;
            throw badReply(method, result);
        });
}

// A bool reply that an older host may not know: not implemented, like null, counts as `unknown`.
QFuture<bool> invokeBoolOr(BinaryMessenger& messenger, const char* method, bool unknown) {
    return MethodChannel(messenger, kMonitorChannel)
        .invokeMethod(method)
        .then(QtFuture::Launch::Sync, [method, unknown](const MethodResponse& response) {
            // This is checked before `resultOrThrow`, which would otherwise turn an unimplemented
            // method into an error.
            if (response.isNotImplemented()) return unknown;
            const EncodableValue result = resultOrThrow(response, method);
            if (result.isNull()) return unknown;
            if (const auto value = result.asBool()) return *value;
            throw badReply(method, result);
        });
}

// PNG bytes about window `windowId`, or null; a host that does not know `method` answers nothing when
// `orNothing`.
QFuture<std::optional<QByteArray>> invokePicture(BinaryMessenger& messenger, const char* method, std::int64_t windowId,
                                                 bool orNothing) {
    return MethodChannel(messenger, kMonitorChannel)
        .invokeMethod(method, EncodableMap{{monitor_key::kWindowId, windowId}})
        .then(QtFuture::Launch::Sync, [method, orNothing](const MethodResponse& response) -> std::optional<QByteArray> {
            // Without `orNothing`, an unimplemented method reaches `resultOrThrow` and fails the
            // future.
            if (orNothing && response.isNotImplemented()) return std::nullopt;
            const EncodableValue result = resultOrThrow(response, method);
            if (result.isNull()) return std::nullopt;
            if (auto bytes = result.asQByteArray()) return bytes;
            throw badReply(method, result);
        });
}

QFuture<WatchingSetupInfo> invokeSetup(BinaryMessenger& messenger, const char* method) {
    return MethodChannel(messenger, kMonitorChannel)
        .invokeMethod(method)
        .then(QtFuture::Launch::Sync, [method](const MethodResponse& response) {
            WatchingSetupInfo setup;
            // An unimplemented method gives a default-constructed setup instead of an error.
            if (response.isNotImplemented()) return setup;
            const EncodableValue result = resultOrThrow(response, method);
            const EncodableValue* step = result.find(monitor_key::kStep);
            const EncodableValue* message = result.find(monitor_key::kMessage);
            // Both fields must be strings, or the whole reply is rejected.
            if (!step || !step->asString() || !message || !message->asString()) throw badReply(method, result);
            // A step string other than these two leaves `step` at its default value, while the
            // message is still kept.
            if (*step->asString() == "turnOn") setup.step = WatchingSetupInfo::Step::turnOn;
            if (*step->asString() == "logOut") setup.step = WatchingSetupInfo::Step::logOut;
            setup.message = QString::fromStdString(*message->asString());
            return setup;
        });
}

}  // namespace

// --- WindowInfo ----------------------------------------------------------------------------------------------------

std::string WindowInfo::toString() const {
    // An absent app id or title prints as "null".
    return "WindowInfo(" + std::to_string(windowId) + ", " + ownerName + ", " + appId.value_or("null") +
           ", title: " + title.value_or("null") + ")";
}

std::optional<WindowInfo> WindowInfo::fromEncodable(const EncodableValue& record) {
    if (!record.isMap()) return std::nullopt;
    const EncodableValue* windowId = record.find(monitor_key::kWindowId);
    const EncodableValue* ownerPid = record.find(monitor_key::kOwnerPid);
    const EncodableValue* ownerName = record.find(monitor_key::kOwnerName);
    // The window id, owner pid and owner name are required. App id and title may be missing or
    // null, but a value of any other type rejects the whole record.
    if (windowId == nullptr || !windowId->isInt() || ownerPid == nullptr || !ownerPid->isInt() ||
        ownerName == nullptr || !ownerName->isString())
        return std::nullopt;
    bool ok = true;
    WindowInfo info{*windowId->asInt(), *ownerPid->asInt(), *ownerName->asString(),
                    optionalString(record, monitor_key::kAppId, ok), optionalString(record, monitor_key::kTitle, ok)};
    if (!ok) return std::nullopt;
    return info;
}

std::size_t qHash(const WindowInfo& info, std::size_t seed) noexcept {
    const auto optionalText = [](const std::optional<std::string>& text) {
        return text ? QByteArrayView(text->data(), qsizetype(text->size())) : QByteArrayView();
    };
    // A presence flag is hashed next to each optional text, so a missing title and an empty title
    // hash differently.
    return qHashMulti(seed, info.windowId, info.ownerPid,
                      QByteArrayView(info.ownerName.data(), qsizetype(info.ownerName.size())), info.appId.has_value(),
                      optionalText(info.appId), info.title.has_value(), optionalText(info.title));
}

// The message text, "code: message", is built once, when the error is constructed.
ChannelCallError::ChannelCallError(MethodError error)
    : error_(std::move(error)), what_(error_.code + ": " + error_.message) {}

// --- MonitorService ------------------------------------------------------------------------------------------------

MonitorService::MonitorService(BinaryMessenger& messenger, Requests requests) : requests_(std::move(requests)) {
    // The default requests keep this raw pointer, so the messenger must outlive every call made
    // through them.
    BinaryMessenger* host = &messenger;
    if (!requests_.listWindows) {
        requests_.listWindows = [host] {
            return MethodChannel(*host, kMonitorChannel)
                .invokeMethod(monitor_method::kListWindows)
                .then(QtFuture::Launch::Sync, [](const MethodResponse& response) {
                    const EncodableValue result = resultOrThrow(response, monitor_method::kListWindows);
                    std::vector<WindowInfo> windows;
                    // A null reply means no windows. A single malformed record fails the whole
                    // listing; it is never skipped.
                    if (result.isNull()) return windows;
                    const EncodableList* records = result.asList();
                    if (records == nullptr) throw badReply(monitor_method::kListWindows, result);
                    for (const EncodableValue& record : *records) {
                        std::optional<WindowInfo> info = WindowInfo::fromEncodable(record);
                        if (!info) throw badReply(monitor_method::kListWindows, record);
                        windows.push_back(std::move(*info));
                    }
                    return windows;
                });
        };
    }
    if (!requests_.thumbnail) {
        requests_.thumbnail = [host](std::int64_t windowId) {
            return invokePicture(*host, monitor_method::kWindowThumbnail, windowId, false);
        };
    }
    // Hosts from before the question have no icon to give.
    if (!requests_.windowIcon) {
        requests_.windowIcon = [host](std::int64_t windowId) {
            return invokePicture(*host, monitor_method::kWindowIcon, windowId, true);
        };
    }
    if (!requests_.canCaptureWindows)
        requests_.canCaptureWindows = [host] { return invokeBool(*host, monitor_method::kCanCaptureWindows); };
    if (!requests_.requestCaptureAccess)
        requests_.requestCaptureAccess = [host] { return invokeBool(*host, monitor_method::kRequestCaptureAccess); };
    // Hosts from before these questions watch whatever they list and can be asked for thumbnails.
    if (!requests_.canRequestCaptureAccess)
        requests_.canRequestCaptureAccess = [host] {
            return invokeBoolOr(*host, monitor_method::kCanRequestCaptureAccess, true);
        };
    if (!requests_.watchingAvailable)
        requests_.watchingAvailable = [host] { return invokeBoolOr(*host, monitor_method::kWatchingAvailable, true); };
    if (!requests_.watchingSetup)
        requests_.watchingSetup = [host] { return invokeSetup(*host, monitor_method::kWatchingSetup); };
    if (!requests_.turnOnWatching)
        requests_.turnOnWatching = [host] { return invokeSetup(*host, monitor_method::kTurnOnWatching); };

    // Listening starts at construction. The subscription object is the connection's context, so
    // resetting it in `shutDown` also ends deliveries to `handleEvent`.
    eventSubscription_ = EventChannel(messenger, kFrontmostWindowChannel).listen();
    QObject::connect(eventSubscription_.get(), &EventSubscription::event, eventSubscription_.get(),
                     [this](const EncodableValue& event) { handleEvent(event); });
}

MonitorService::~MonitorService() {
    shutDown();
}

void MonitorService::setEnabled(bool enabled) {
    // Turning monitoring off publishes nothing. Turning it back on publishes only if the verdict
    // differs from the last value published.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emitIfChanged();
}

bool MonitorService::isOnTask() const {
    // While disabled, the user always counts as on task, whatever the last event was.
    return enabled_ ? verdict().onTask : true;
}

void MonitorService::setTitleRules(TitleRules rules) {
    rules_ = std::move(rules);
    rejudge();
}

void MonitorService::setSelectedWindows(const WindowSelection& selection) {
    // Duplicate window ids are merged: the last value wins, at the position of the first. For
    // example, [(7,a),(9,null),(7,b)] becomes [(7,b),(9,null)].
    WindowSelection copy;
    copy.reserve(selection.size());
    for (const auto& entry : selection) {
        const auto it = std::find_if(copy.begin(), copy.end(), [&](const auto& e) { return e.first == entry.first; });
        if (it != copy.end())
            it->second = entry.second;
        else
            copy.push_back(entry);
    }
    selection_ = std::move(copy);
    rejudge();
}

QFuture<std::vector<WindowInfo>> MonitorService::listWindows() {
    // The continuation captures the map handle instead of `this`. Each listing replaces the map
    // completely, and the map is what `frontmostAppName` looks names up in.
    return requests_.listWindows().then(QtFuture::Launch::Sync, [names = ownerNames_](std::vector<WindowInfo> windows) {
        names->clear();
        for (const WindowInfo& w : windows) names->emplace(w.windowId, w.ownerName);
        return windows;
    });
}

QString MonitorService::frontmostAppName() const {
    if (!last_) return {};
    // The owner name from the latest listing is used, cut to 60 characters. Without a window id, a
    // listed window or a non-empty name, the name comes from the app id.
    if (last_->windowId) {
        if (const auto it = ownerNames_->find(*last_->windowId); it != ownerNames_->end() && !it->second.empty())
            return QString::fromStdString(it->second).left(60);
    }
    return appNameFromId(last_->appId);
}

QFuture<std::optional<QByteArray>> MonitorService::thumbnail(std::int64_t windowId) {
    return requests_.thumbnail(windowId);
}

QFuture<std::optional<QByteArray>> MonitorService::windowIcon(std::int64_t windowId) {
    return requests_.windowIcon(windowId);
}

QFuture<bool> MonitorService::canCaptureWindows() {
    return requests_.canCaptureWindows();
}

QFuture<bool> MonitorService::requestCaptureAccess() {
    return requests_.requestCaptureAccess();
}

QFuture<bool> MonitorService::canRequestCaptureAccess() {
    return requests_.canRequestCaptureAccess();
}

QFuture<bool> MonitorService::watchingAvailable() {
    return requests_.watchingAvailable();
}

QFuture<WatchingSetupInfo> MonitorService::watchingSetup() {
    return requests_.watchingSetup();
}

QFuture<WatchingSetupInfo> MonitorService::turnOnWatching() {
    // Only a reply with step `none`, meaning nothing is left to set up, announces that watching
    // was turned on.
    return requests_.turnOnWatching().then(QtFuture::Launch::Sync, [this](const WatchingSetupInfo& setup) {
        if (setup.step == WatchingSetupInfo::Step::none) watchingTurnedOn_.publish(true);
        return setup;
    });
}

void MonitorService::shutDown() {
    // After the first call the subscription is gone, so a later call, such as the destructor's
    // after an explicit `shutDown`, skips this part.
    if (eventSubscription_) {
        eventSubscription_->cancel();
        eventSubscription_.reset();
    }
    onTaskController_.close();
    watchingTurnedOn_.close();
    explanationChanged_.close();
}

// Events that do not have the host's shape (not a map, a "windowId" that is not an integer, a "bundleId" that is
// not a string) are passed over: they change nothing, and the next well-formed event is handled as usual.
void MonitorService::handleEvent(const EncodableValue& event) {
    if (!event.isMap()) return;
    const EncodableValue* windowId = event.find(monitor_key::kWindowId);
    // A missing or null `windowId` is allowed and is stored as no window.
    if (windowId != nullptr && !windowId->isNull() && !windowId->isInt()) return;
    bool ok = true;
    std::optional<std::string> appId = optionalString(event, monitor_key::kAppId, ok);
    std::optional<std::string> title = optionalString(event, monitor_key::kTitle, ok);
    if (!ok) return;
    last_ = FrontmostEvent{windowId != nullptr ? windowId->asInt() : std::nullopt, std::move(appId), std::move(title)};
    rejudge();
}

bool MonitorService::computeOnTask(const std::optional<FrontmostEvent>& last, const WindowSelection& selection) {
    // The judgment is made without any title rules.
    return judge(last, selection, {}).onTask;
}

MonitorService::OnTaskVerdict MonitorService::judge(const std::optional<FrontmostEvent>& last,
                                                    const WindowSelection& selection, const TitleRules& rules) {
    using enum OnTaskReason;
    // The checks run in a fixed order. No event yet and the app's own window both count as on
    // task. A distraction word in the title beats everything after it, including a picked window.
    // An empty selection counts as on task.
    if (!last) return {true, noEvent, {}};
    if (last->appId == kAppId) return {true, ownWindow, {}};
    const std::string_view title = last->title ? std::string_view(*last->title) : std::string_view();
    if (auto word = rules.distractions.firstIn(title)) return {false, distraction, std::move(*word)};
    if (selection.empty()) return {true, nothingPicked, {}};
    if (last->windowId) {
        const auto entry =
            std::find_if(selection.begin(), selection.end(), [&](const auto& e) { return e.first == *last->windowId; });
        // A picked window counts while it is the application it was picked as (an id may be given again).
        if (entry != selection.end() && (!entry->second || entry->second == last->appId)) return {true, picked, {}};
    }
    if (auto word = rules.taskWords.firstIn(title)) return {true, taskWord, std::move(*word)};
    return {false, otherWindow, {}};
}

void MonitorService::rejudge() {
    verdict_ = judge(last_, selection_, rules_);
    // The explanation joins the reason, the matched word, the window id (-1 when there is none)
    // and the app id, so a change in any of them counts as a new explanation.
    std::string explained = std::to_string(int(verdict_.reason)) + '\n' + verdict_.matched;
    if (last_) explained += '\n' + std::to_string(last_->windowId.value_or(-1)) + '\n' + last_->appId.value_or("");
    const bool newExplanation = explained != lastExplained_;
    lastExplained_ = std::move(explained);
    // The explanation is published only when no on-task change went out just now and monitoring is
    // enabled. `lastExplained_` is updated even while disabled.
    if (!emitIfChanged() && newExplanation && enabled_) explanationChanged_.publish(true);
}

bool MonitorService::emitIfChanged() {
    if (!enabled_) return false;
    // This compares with the last value actually published, not with the previous verdict, so
    // repeated equal verdicts publish once.
    const bool onTask = verdict().onTask;
    if (lastEmitted_ == onTask) return false;
    lastEmitted_ = onTask;
    onTaskController_.publish(onTask);
    return true;
}

}  // namespace pestrel
