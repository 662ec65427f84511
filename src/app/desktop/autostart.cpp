#include "desktop/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "toolkit/core/app_id.h"

namespace pestrel {

QString autostartEntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + QLatin1String(kAppId) + QStringLiteral(".desktop");
}

bool autostartEnabled() {
    QFile file(autostartEntryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A desktop that switches an entry off marks it Hidden=true rather than deleting it.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

QString desktopExecQuoted(const QString& program) {
    // Inside double quotes, ", `, $ and \ take a backslash; then every backslash of the value is doubled, as the
    // string escaping of desktop entries asks.
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // A line break would end the Exec line and start keys of the program's choosing: line breaks and tabs take
    // the string escapes, so the value stays on one line and reads back as the path it is.
    quoted.replace(u'\n', QStringLiteral("\\n"));
    quoted.replace(u'\r', QStringLiteral("\\r"));
    quoted.replace(u'\t', QStringLiteral("\\t"));
    // % starts a field code.
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

bool setAutostart(bool enabled, const QString& program, QString* error) {
    const QString path = autostartEntryPath();
    if (!enabled) {
        if (!QFileInfo::exists(path) || QFile::remove(path)) return true;
        if (error) *error = QCoreApplication::translate("Autostart", "Cannot remove %1").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    QString text = QStringLiteral(
                       "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Pestrel\n"
                       "Comment=Focus timer that talks back\n"
                       "Icon=io.pestrel.Pestrel\n"
                       "Exec=%1\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n")
                       .arg(desktopExecQuoted(program));
    file.write(text.toUtf8());
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace pestrel
