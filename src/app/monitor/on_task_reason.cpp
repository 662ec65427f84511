/*
 * Gives a verdict the forms used outside the rule: a fixed key per reason, and a translated
 * sentence built from the reason, the matched word and a caller-given application name, which
 * appNameFromId can make from an id.
 */
#include "monitor/on_task_reason.h"

#include <QCoreApplication>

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
    // Reached only for a value outside the enumerators, which gets the same key as noEvent.
    return "not-watching";
}

QString describeVerdict(const MonitorService::OnTaskVerdict& verdict, const QString& appName) {
    using enum MonitorService::OnTaskReason;
    const QString matched = QString::fromStdString(verdict.matched);
    // Only distraction, picked and otherWindow use appName, each with a shorter sentence when it
    // is empty; taskWord names the matched word and never the application.
    switch (verdict.reason) {
    case noEvent: return QCoreApplication::translate("OnTaskReason", "On task");
    case ownWindow: return QCoreApplication::translate("OnTaskReason", "On task: Pestrel is in front");
    case distraction:
        //: %1 is the distraction found in the title of the window in front, %2 the application showing it.
        return appName.isEmpty()
                   ? QCoreApplication::translate("OnTaskReason", "Off task: %1").arg(matched)
                   : QCoreApplication::translate("OnTaskReason", "Off task: %1 in %2").arg(matched, appName);
    case nothingPicked: return QCoreApplication::translate("OnTaskReason", "On task: no window is picked");
    case picked:
        return appName.isEmpty()
                   ? QCoreApplication::translate("OnTaskReason", "On task: one of your windows")
                   : QCoreApplication::translate("OnTaskReason", "On task: %1 is one of your windows").arg(appName);
    //: %1 is the task word found in the title of the window in front.
    case taskWord: return QCoreApplication::translate("OnTaskReason", "On task: title contains '%1'").arg(matched);
    case otherWindow:
        return appName.isEmpty()
                   ? QCoreApplication::translate("OnTaskReason", "Off task: not one of your windows")
                   : QCoreApplication::translate("OnTaskReason", "Off task: %1 is not one of your windows")
                         .arg(appName);
    }
    // Same fallback as reasonKey's, for a reason outside the enumerators.
    return QCoreApplication::translate("OnTaskReason", "On task");
}

QString appNameFromId(const std::optional<std::string>& appId) {
    // An absent or empty id gives an empty name, which describeVerdict treats as no application.
    if (!appId || appId->empty()) return {};
    QString name = QString::fromStdString(*appId);
    // The suffix goes first, or the last dotted part would be "desktop":
    // "org.gnome.Nautilus.desktop" gives "Nautilus".
    if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
    // Keeps the text after the last dot, or all of it when there is none, cut to 60 characters.
    name = name.section(u'.', -1).left(60);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

}  // namespace pestrel
