#include "monitor/on_task_reason.h"

namespace pestrel {

const char* reasonKey(MonitorService::OnTaskReason reason) {
    using enum MonitorService::OnTaskReason;
    switch (reason) {
    case noEvent: return "not-watching";
    case ownWindow: return "own-window";
    case distraction: return "distraction";
    case nothingPicked: return "nothing-picked";
    case picked: return "picked";
    case taskWord: return "task-word";
    case otherWindow: return "other-window";
    }
    return "not-watching";
}

QString describeVerdict(const MonitorService::OnTaskVerdict& verdict, const QString& appName) {
    using enum MonitorService::OnTaskReason;
    const QString matched = QString::fromStdString(verdict.matched);
    switch (verdict.reason) {
    case noEvent: return QStringLiteral("On task");
    case ownWindow: return QStringLiteral("On task: Pestrel is in front");
    case distraction:
        return appName.isEmpty() ? QStringLiteral("Off task: %1").arg(matched)
                                 : QStringLiteral("Off task: %1 in %2").arg(matched, appName);
    case nothingPicked: return QStringLiteral("On task: no window is picked");
    case picked:
        return appName.isEmpty() ? QStringLiteral("On task: one of your windows")
                                 : QStringLiteral("On task: %1 is one of your windows").arg(appName);
    case taskWord: return QStringLiteral("On task: title contains '%1'").arg(matched);
    case otherWindow:
        return appName.isEmpty() ? QStringLiteral("Off task: not one of your windows")
                                 : QStringLiteral("Off task: %1 is not one of your windows").arg(appName);
    }
    return QStringLiteral("On task");
}

QString appNameFromId(const std::optional<std::string>& appId) {
    if (!appId || appId->empty()) return {};
    QString name = QString::fromStdString(*appId);
    if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
    name = name.section(u'.', -1).left(60);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

}  // namespace pestrel
