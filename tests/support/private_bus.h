#pragma once

// Buses of a test's own, each a dbus-daemon the test starts and stops, so no service of the desktop answers and
// nothing the test does reaches the desktop's own buses.
//
// `PrivateSessionBus` is a session bus; a test that makes it the process's session bus sets
// DBUS_SESSION_BUS_ADDRESS to its address before the first connection. `PrivateSystemBus` has the system bus's
// configuration type and listens on a socket in a temporary folder, where any connection may own any name and send
// anything: a test stands in for a system service (the login manager) on it and points the code under test at it
// with DBUS_SYSTEM_BUS_ADDRESS.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace pestrel::test {

class BusDaemon {
public:
    BusDaemon() = default;
    ~BusDaemon() { stop(); }
    BusDaemon(const BusDaemon&) = delete;
    BusDaemon& operator=(const BusDaemon&) = delete;

    // The bus's address, empty when it did not start.
    const QString& address() const { return address_; }

protected:
    void stop() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(10'000)) daemon_.kill();
        daemon_.waitForFinished(10'000);
    }
    void start(QStringList arguments) {
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        arguments << QStringLiteral("--nofork") << QStringLiteral("--print-address=1");
        daemon_.start(QStringLiteral("dbus-daemon"), arguments);
        if (!daemon_.waitForStarted(30'000)) return;
        // Up once it prints the address it listens on; the wait is for that state, with a deadline long enough for
        // a machine whose cores are all busy.
        const QDeadlineTimer deadline(30'000);
        while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running && !deadline.hasExpired()) {
            daemon_.waitForReadyRead(100);
        }
        if (daemon_.canReadLine()) address_ = QString::fromUtf8(daemon_.readLine().trimmed());
    }

private:
    QProcess daemon_;
    QString address_;
};

class PrivateSessionBus final : public BusDaemon {
public:
    PrivateSessionBus() { start({QStringLiteral("--session")}); }
};

class PrivateSystemBus final : public BusDaemon {
public:
    PrivateSystemBus() {
        if (!dir_.isValid()) return;
        const QString socket = dir_.filePath(QStringLiteral("system_bus"));
        QFile config(dir_.filePath(QStringLiteral("system.conf")));
        if (!config.open(QIODevice::WriteOnly)) return;
        // Plain literals: moc reads this header too, and loses its place in a raw string literal.
        const QString policy = QStringLiteral(
            "<allow user=\"*\"/><allow own=\"*\"/>"
            "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/>"
            "<allow send_type=\"method_return\"/><allow send_type=\"error\"/>"
            "<allow receive_type=\"method_call\"/><allow receive_type=\"signal\"/>"
            "<allow receive_type=\"method_return\"/><allow receive_type=\"error\"/>");
        config.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\">%2</policy></busconfig>\n")
                .arg(socket, policy)
                .toUtf8());
        config.close();
        start({QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nopidfile")});
    }
    // Stopped before its folder goes.
    ~PrivateSystemBus() { stop(); }
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

private:
    QTemporaryDir dir_;
};

}  // namespace pestrel::test
