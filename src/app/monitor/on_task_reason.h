#pragma once

// What the on-task rule's reasons look like outside the rule: a short key for scripts (the command line's and the
// remote control's status), and a sentence for people (the state strip's description, the panel's tooltip).

#include <QString>

#include "monitor/monitor_service.h"

namespace pestrel {

// "picked", "task-word", "distraction", "other-window", "own-window", "nothing-picked"; "not-watching" before the
// first event.
const char* reasonKey(MonitorService::OnTaskReason reason);

// "Off task: YouTube in Chromium", "On task: title contains 'thesis'", "Off task: Firefox is not one of your
// windows" and the like. `appName` may be empty; the title itself never appears.
QString describeVerdict(const MonitorService::OnTaskVerdict& verdict, const QString& appName);

// A readable name made from an application id when the host gave no better one: its last dotted part, with a
// capital first letter ("org.mozilla.firefox" is "Firefox"); empty for no id.
QString appNameFromId(const std::optional<std::string>& appId);

}  // namespace pestrel
