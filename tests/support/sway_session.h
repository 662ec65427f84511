#pragma once

// A headless sway compositor for a test or benchmark, started by tests/support/sway-session (which runs it as an
// unprivileged user when we are root) and stopped by its pid when this object goes; plus native clients on it.

#include "support/native_clients.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#ifndef PESTREL_SWAY_SESSION_SCRIPT
#error "PESTREL_SWAY_SESSION_SCRIPT names tests/support/sway-session"
#endif

namespace pestrel::test {

class SwaySession final {
public:
    SwaySession() : folder_(QDir::tempPath() + QStringLiteral("/pestrel-sway-XXXXXX")) {
        folder_.setAutoRemove(false);  // the script removes it with the compositor
        const QString out = script({QStringLiteral("start"), folder_.path()}, &ok_);
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            const QString value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("WAYLAND_DISPLAY")) display_ = value;
            if (key == QLatin1String("SWAY_PID")) pid_ = value.toLongLong();
            if (key == QLatin1String("SWAYSOCK")) ipc_ = value;
        }
        ok_ = ok_ && !display_.isEmpty();
    }
    ~SwaySession() { stop(); }
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    // The absolute path of the compositor's socket.
    QString display() const { return display_; }
    qint64 pid() const { return pid_; }
    // The compositor's IPC socket (what swaymsg talks to).
    QString ipcSocket() const { return ipc_; }

    // swaymsg with `arguments`; its output, empty when it failed.
    QString message(const QStringList& arguments) {
        bool ok = false;
        const QString out = script(QStringList{QStringLiteral("msg"), folder_.path()} + arguments, &ok);
        return ok ? out : QString();
    }
    // Focuses the window matching a criteria string such as [app_id="foot"].
    bool focus(const QString& criteria) { return !message({criteria + QStringLiteral(" focus")}).isEmpty(); }

    // The environment of a client of this compositor: native Wayland, no X display.
    QProcessEnvironment clientEnvironment() const { return nativeClientEnvironment(display_); }
    // Starts a client; it is ended when the session stops.
    QProcess* startClient(const QString& program, const QStringList& arguments) {
        return clients_.start(clientEnvironment(), program, arguments);
    }

    // Ends the clients and the compositor (by pid). Later calls do nothing.
    void stop() {
        clients_.stopAll();
        if (stopped_) return;
        stopped_ = true;
        script({QStringLiteral("stop"), folder_.path()}, nullptr);
    }

private:
    QString script(const QStringList& arguments, bool* ok) {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("bash"), QStringList{QStringLiteral(PESTREL_SWAY_SESSION_SCRIPT)} + arguments);
        // Longer than the script's own deadlines, which allow for busy cores.
        const bool finished = process.waitForFinished(60000);
        const bool good = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!good) error_ = QString::fromUtf8(process.readAllStandardError());
        if (ok) *ok = good;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir folder_;
    bool ok_ = false;
    bool stopped_ = false;
    QString error_;
    QString display_;
    QString ipc_;
    qint64 pid_ = 0;
    NativeClients clients_;
};

}  // namespace pestrel::test
