#pragma once

// A headless desktop compositor with a D-Bus session bus of its own, for a test: started by one of the scripts
// tests/support/kwin-session or tests/support/gnome-session (`script start DIR`), driven through the script's other
// commands (`script COMMAND DIR ARGS...`) and stopped by pid when this object goes; plus native clients on it. The
// test process joins that bus: create the session before anything in the process has used the session bus.
//
// With PESTREL_DESKTOP_ROOT set to a Debian suite (trixie, forky), the compositor is that release's: the script runs
// inside the suite's root (tests/support/debian-root, made once per machine), which sees /tmp, the sources and the
// build at their paths here, so the sockets and folders the script prints are the same on both sides. When the root
// cannot be made the session is `skipped()`, with the reason in `error()`.

#include "support/native_clients.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace pestrel::test {

class CompositorSession final {
public:
    // `desktop`: XDG_CURRENT_DESKTOP of the clients. `environment`: added to the script's at start.
    CompositorSession(QString script, QString desktop, const QMap<QString, QString>& environment = {})
        : script_(std::move(script)),
          desktop_(std::move(desktop)),
          folder_(QDir::tempPath() + QStringLiteral("/pestrel-desktop-XXXXXX")) {
        folder_.setAutoRemove(false);  // the script removes it with the compositor
        if (!suite_.isEmpty() && !enterRoot()) return;
        QString out;
        ok_ = command(QStringLiteral("start"), {}, &out, environment);
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            values_.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
        ok_ = ok_ && !display().isEmpty() && !bus().isEmpty();
        if (ok_) qputenv("DBUS_SESSION_BUS_ADDRESS", bus().toUtf8());
    }
    ~CompositorSession() {
        stop();
        if (!rootedScript_.isEmpty()) QFile::remove(rootedScript_);
    }
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    bool ok() const { return ok_; }
    bool skipped() const { return skipped_; }
    // The Debian suite whose compositor this is; empty for this machine's own.
    QString suite() const { return suite_; }
    QString error() const { return error_; }
    // What start printed, such as WAYLAND_DISPLAY (the socket's absolute path) and DBUS_SESSION_BUS_ADDRESS.
    QString value(const QString& key) const { return values_.value(key); }
    QString display() const { return value(QStringLiteral("WAYLAND_DISPLAY")); }
    QString bus() const { return value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); }

    // Runs `script name DIR arguments`; true when it succeeded, its output in `out`.
    bool command(const QString& name, const QStringList& arguments, QString* out = nullptr,
                 const QMap<QString, QString>& environment = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
        // The test may move HOME or the cache folder after the start: the root stays where it was found.
        if (!rootCache_.isEmpty()) env.insert(QStringLiteral("PESTREL_ROOT_CACHE"), rootCache_);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList call{script_, name, folder_.path()};
        if (!suite_.isEmpty()) {
            call = QStringList{rootScript(),         QStringLiteral("enter"), suite_,       sharedFolders(),
                               QStringLiteral("--"), QStringLiteral("bash"),  rootedScript_} +
                   call.mid(1);
        }
        process.start(QStringLiteral("bash"), call + arguments);
        // Longer than the scripts' own deadlines, which allow for busy cores.
        const bool finished = process.waitForFinished(150000);
        const bool good = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!good) error_ = QString::fromUtf8(process.readAllStandardError());
        if (out) *out = QString::fromUtf8(process.readAllStandardOutput());
        return good;
    }
    // Activates the window titled `title` through the compositor's own interface.
    bool focus(const QString& title) { return command(QStringLiteral("focus"), {title}); }

    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment env = nativeClientEnvironment(display());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus());
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop_);
        // GTK (Qt's platform theme on GNOME brings it in) wants the runtime folder even for a socket's full path.
        if (!value(QStringLiteral("XDG_RUNTIME_DIR")).isEmpty()) {
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), value(QStringLiteral("XDG_RUNTIME_DIR")));
        }
        return env;
    }
    // Starts a client; it is ended when the session stops.
    QProcess* startClient(const QString& program, const QStringList& arguments) {
        return clients_.start(clientEnvironment(), program, arguments);
    }

    // Ends the clients, then the compositor and its buses (by pid). Later calls do nothing.
    void stop() {
        clients_.stopAll();
        if (stopped_) return;
        stopped_ = true;
        command(QStringLiteral("stop"), {});
    }

private:
    QString rootScript() const { return QFileInfo(script_).dir().filePath(QStringLiteral("debian-root")); }
    // What the root sees at the same paths: /tmp (sockets, the session's folder), the sources (the scripts) and the
    // build (the extension, the programs a script names).
    QString sharedFolders() const {
        QDir sources = QFileInfo(script_).dir();
        sources.cdUp();
        sources.cdUp();
        QDir build(QCoreApplication::applicationDirPath());
        build.cdUp();
        return QStringList{QStringLiteral("/tmp"), sources.absolutePath(), build.absolutePath()}.join(QLatin1Char(':'));
    }

    // Makes the root when needed and puts a copy of the script where the root sees it; false when skipped.
    bool enterRoot() {
        QProcess ensure;
        ensure.start(QStringLiteral("bash"), {rootScript(), QStringLiteral("ensure"), suite_});
        // Making a root downloads a desktop: minutes, once a week.
        ensure.waitForFinished(1800000);
        if (ensure.exitStatus() != QProcess::NormalExit || ensure.exitCode() != 0) {
            skipped_ = ensure.exitCode() == 3;
            error_ = QString::fromUtf8(ensure.readAllStandardError()).trimmed();
            return false;
        }
        // Which release the row ran against, in the test's log.
        QProcess versions;
        versions.start(QStringLiteral("bash"), {rootScript(), QStringLiteral("versions"), suite_});
        versions.waitForFinished(60000);
        qInfo("%s root: %s", qPrintable(suite_),
              qPrintable(QString::fromUtf8(versions.readAllStandardOutput()).trimmed().replace('\n', ", ")));
        rootCache_ = QFileInfo(QString::fromUtf8(ensure.readAllStandardOutput()).trimmed()).absolutePath();
        rootedScript_ = folder_.path() + QStringLiteral(".script");
        QFile::remove(rootedScript_);
        return QFile::copy(script_, rootedScript_);
    }

    QString script_;
    QString desktop_;
    QString suite_ = qEnvironmentVariable("PESTREL_DESKTOP_ROOT");
    QString rootedScript_;
    QString rootCache_;  // where the suite's root was found, for every later command
    QTemporaryDir folder_;
    bool ok_ = false;
    bool skipped_ = false;
    bool stopped_ = false;
    QString error_;
    QMap<QString, QString> values_;
    NativeClients clients_;
};

}  // namespace pestrel::test
