/*
 * Decides how long the app's state-change animations run: a fixed 200 ms, or zero when animations
 * are off. The "off" question goes to a replaceable function kept in a function-local static.
 * While that function is empty, the GTK settings files are read again on every call.
 */
#include "ui/style/motion.h"

#include <QSettings>
#include <QStandardPaths>

#include <utility>

namespace pestrel {

namespace {

// A function-local static, so the hook exists before first use and needs no global constructor; it
// starts empty.
std::function<bool()>& animationsOffQuery() {
    static std::function<bool()> query;
    return query;
}

}  // namespace

std::chrono::milliseconds motionDurationFor(const QWidget* /*context*/) {
    const auto& query = animationsOffQuery();
    // An empty hook falls back to the settings files. A set hook fully replaces that check.
    const bool off = query ? query() : desktopAnimationsOff();
    return off ? std::chrono::milliseconds(0) : std::chrono::milliseconds(200);
}

void setAnimationsOffQuery(std::function<bool()> query) {
    animationsOffQuery() = std::move(query);
}

bool desktopAnimationsOff() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // gtk-4.0 is checked before gtk-3.0. The first file that has the key decides, so a gtk-4.0
    // "true" wins over a gtk-3.0 "false".
    for (const char* toolkit : {"gtk-4.0", "gtk-3.0"}) {
        const QSettings ini(config + QLatin1Char('/') + QLatin1String(toolkit) + QStringLiteral("/settings.ini"),
                            QSettings::IniFormat);
        const QVariant value = ini.value(QStringLiteral("Settings/gtk-enable-animations"));
        if (!value.isValid()) continue;
        // Trimmed and lower-cased before comparing, so " Off " counts as off. Any other text, such
        // as "true" or "1", returns false here and stops the search.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no") ||
               text == QLatin1String("off");
    }
    return false;
}

}  // namespace pestrel
