#pragma once

// The app's link to the host's window monitoring: it listens to the host's frontmost-window events, keeps the
// user's selection of windows that count as on task, and turns the two into one on-task signal. It also forwards
// the window-list, thumbnail, icon and window-capture requests to the host.

#include <QByteArray>
#include <QException>
#include <QFuture>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/broadcast.h"
#include "monitor/title_rules.h"
#include "toolkit/channels/monitor_protocol.h"
#include "toolkit/channels/standard_codec.h"

namespace pestrel {

class BinaryMessenger;
class EventSubscription;

// The error code of a reply whose shape does not fit the request.
inline constexpr char kBadReplyCode[] = "bad_reply";
// The error code of a request that the host does not implement.
inline constexpr char kNotImplementedCode[] = "not_implemented";

// One on-screen window as the host reports it.
struct WindowInfo {
    std::int64_t windowId = 0;
    std::int64_t ownerPid = 0;
    std::string ownerName;
    std::optional<std::string> appId;
    std::optional<std::string> title;

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;

    // "WindowInfo(<windowId>, <ownerName>, <appId>, title: <title>)" with "null" for an absent application id or
    // title; the process id does not appear.
    std::string toString() const;
    // The window record of a listWindows reply: "windowId" and "ownerPid" integers, "ownerName" a string,
    // "bundleId" and "title" strings or null (or missing). Nothing when the record has another shape.
    static std::optional<WindowInfo> fromEncodable(const EncodableValue& record);
};

// Combines the five fields in declaration order.
std::size_t qHash(const WindowInfo& info, std::size_t seed = 0) noexcept;

// The windows that count as on task, in the order they were chosen: window id, and the application id its owner
// had when it was chosen (absent: any owner counts).
using WindowSelection = std::vector<std::pair<std::int64_t, std::optional<std::string>>>;

// A failed request: the host's error reply, a request the host does not implement, or a reply of the wrong shape.
class ChannelCallError final : public QException {
public:
    explicit ChannelCallError(MethodError error);
    const MethodError& error() const { return error_; }
    const char* what() const noexcept override { return what_.c_str(); }
    void raise() const override { throw *this; }
    ChannelCallError* clone() const override { return new ChannelCallError(*this); }

private:
    MethodError error_;
    std::string what_;
};

// While the host does not watch the session: what would let it.
struct WatchingSetupInfo {
    enum class Step {
        none,    // nothing Pestrel can do
        turnOn,  // MonitorService::turnOnWatching can do it
        logOut,  // the desktop takes it up at the next log-in
    };
    Step step = Step::none;
    QString message;
};

class MonitorService final {
public:
    // The on-task rule over a selection and the last frontmost-window event (nothing: no event yet).
    struct FrontmostEvent {
        std::optional<std::int64_t> windowId;
        std::optional<std::string> appId;
        std::optional<std::string> title = std::nullopt;  // the window's title now, in memory only
    };
    static bool computeOnTask(const std::optional<FrontmostEvent>& last, const WindowSelection& selection);

    // What the window titles add to the rule: words that make any window off task, and words that make any window
    // on task. Both empty: the rule reads no title.
    struct TitleRules {
        PhraseList distractions;
        PhraseList taskWords;
    };
    // Why the rule decided as it did. The rule asks in this order and the first answer holds.
    enum class OnTaskReason {
        noEvent,        // nothing reported yet: on task
        ownWindow,      // one of Pestrel's windows: on task
        distraction,    // the title holds a distraction: off task, picked or not
        nothingPicked,  // no window picked: on task
        picked,         // a picked window: on task
        taskWord,       // the title holds a task word: on task, though not picked
        otherWindow,    // any other window: off task
    };
    struct OnTaskVerdict {
        bool onTask = true;
        OnTaskReason reason = OnTaskReason::noEvent;
        std::string matched;  // the distraction or task word, as the user wrote it
    };
    static OnTaskVerdict judge(const std::optional<FrontmostEvent>& last, const WindowSelection& selection,
                               const TitleRules& rules);

    // The operations behind the public requests. The defaults ask the host over kMonitorChannel.
    struct Requests {
        std::function<QFuture<std::vector<WindowInfo>>()> listWindows;
        std::function<QFuture<std::optional<QByteArray>>(std::int64_t windowId)> thumbnail;
        std::function<QFuture<std::optional<QByteArray>>(std::int64_t windowId)> windowIcon;
        std::function<QFuture<bool>()> canCaptureWindows;
        std::function<QFuture<bool>()> requestCaptureAccess;
        std::function<QFuture<bool>()> canRequestCaptureAccess;
        std::function<QFuture<bool>()> watchingAvailable;
        std::function<QFuture<WatchingSetupInfo>()> watchingSetup;
        std::function<QFuture<WatchingSetupInfo>()> turnOnWatching;
    };

    // Subscribes to the host's frontmost-window events on `messenger`, which starts the host's watcher for as
    // long as the service lives. Requests left empty in `requests` go to the host. `messenger` must outlive
    // the service.
    explicit MonitorService(BinaryMessenger& messenger, Requests requests = {});
    ~MonitorService();
    MonitorService(const MonitorService&) = delete;
    MonitorService& operator=(const MonitorService&) = delete;

    // Whether on-task changes are emitted. Setting a new value emits the current answer if it differs from
    // the last one emitted; setting the current value does nothing.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // The current answer of the on-task rule while enabled; true while disabled.
    bool isOnTask() const;
    // Each emitted on-task value, delivered inside the call that caused it.
    EventStream<bool>& onTask() { return onTaskController_; }
    // While enabled: each time what explains the answer changed (its reason, the matched word, the window in
    // front) but the answer did not, so that what describes it can be redrawn.
    EventStream<bool>& explanationChanged() { return explanationChanged_; }

    // The title rules the on-task rule applies from now on; emits the answer if it changed.
    void setTitleRules(TitleRules rules);
    const TitleRules& titleRules() const { return rules_; }
    // Whether the rule has anything to watch: a picked window or a distraction.
    bool hasSomethingToWatch() const { return !selection_.empty() || !rules_.distractions.empty(); }
    // The current answer with its reason, whether or not enabled. Judged once per event or change, not per call.
    const OnTaskVerdict& verdict() const { return verdict_; }
    // The name of the application whose window is in front: as the last window listing gave it for that window,
    // else made from its application id; empty before the first event.
    QString frontmostAppName() const;
    // The application id the last frontmost-window event named; nothing before the first event.
    std::optional<std::string> frontmostAppId() const { return last_ ? last_->appId : std::nullopt; }

    // A copy of the selection; later changes do not show in it.
    WindowSelection selectedWindows() const { return selection_; }
    // Replaces the selection (in its order; a repeated window id keeps its first place and its last application
    // id), then emits the answer if it changed.
    void setSelectedWindows(const WindowSelection& selection);

    // The on-screen windows, front to back.
    QFuture<std::vector<WindowInfo>> listWindows();
    // A PNG image of the window, or nothing when it cannot be had.
    QFuture<std::optional<QByteArray>> thumbnail(std::int64_t windowId);
    // A PNG image of the icon of the window's application, small (see kWindowIconMaxSize); nothing when it has
    // none or the host does not know the question.
    QFuture<std::optional<QByteArray>> windowIcon(std::int64_t windowId);
    // Whether the host may capture window pictures for thumbnails (else thumbnails are application icons).
    QFuture<bool> canCaptureWindows();
    // Asks for the capture of window pictures; whether the host may capture them afterwards.
    QFuture<bool> requestCaptureAccess();
    // Whether asking for capture could ever grant it (false where thumbnails can only be icons). A host that does
    // not know the question answers true.
    QFuture<bool> canRequestCaptureAccess();
    // Whether the host sees the windows of this session, so that the frontmost window it reports is the truth. A
    // host that does not know the question answers true.
    QFuture<bool> watchingAvailable();
    // While not watching: what would let the host watch. A host that does not know the question answers none.
    QFuture<WatchingSetupInfo> watchingSetup();
    // Takes the turnOn step; what is left to do afterwards (none once the host watches, which watchingTurnedOn
    // then announces).
    QFuture<WatchingSetupInfo> turnOnWatching();
    // Each time turnOnWatching made the host watch.
    EventStream<bool>& watchingTurnedOn() { return watchingTurnedOn_; }

    // Stops listening (the host stops its watcher) and ends the onTask stream. Later calls do nothing.
    void shutDown();

private:
    void handleEvent(const EncodableValue& event);
    // Judges again after a change of the event, the selection or the rules, then emits the answer if it changed.
    void rejudge();
    // Emits the answer if it differs from the last one emitted; whether it did.
    bool emitIfChanged();

    Requests requests_;
    bool enabled_ = true;
    std::optional<FrontmostEvent> last_;  // set once the first event arrived
    WindowSelection selection_;
    TitleRules rules_;
    OnTaskVerdict verdict_;
    Broadcast<bool> onTaskController_;
    Broadcast<bool> watchingTurnedOn_;
    Broadcast<bool> explanationChanged_;
    std::optional<bool> lastEmitted_;
    std::string lastExplained_;  // reason, matched word, window and application of the last explanation
    std::unique_ptr<EventSubscription> eventSubscription_;
    // Owner names by window id from the last window listing (shared with the listing's continuation, which may
    // finish after the service is gone).
    std::shared_ptr<std::map<std::int64_t, std::string>> ownerNames_ =
        std::make_shared<std::map<std::int64_t, std::string>>();
};

}  // namespace pestrel
