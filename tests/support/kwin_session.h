#pragma once

// A headless KWin with a D-Bus session bus of its own for a test, started by tests/support/kwin-session and stopped
// by its pid when this object goes; plus native clients on it. The test process joins that bus: create the session
// before anything in the process has used the session bus.

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#ifndef PESTREL_KWIN_SESSION_SCRIPT
#error "PESTREL_KWIN_SESSION_SCRIPT names tests/support/kwin-session"
#endif

namespace pestrel::test {

class KWinSession final {
public:
    // `joinBus`: point this process's session bus at KWin's.
    explicit KWinSession(bool joinBus = true) : folder_(QDir::tempPath() + QStringLiteral("/pestrel-kwin-XXXXXX")) {
        folder_.setAutoRemove(false);  // the script removes it with the compositor
        const QString out = script({QStringLiteral("start"), folder_.path()}, &ok_);
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            values_.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
        ok_ = ok_ && !display().isEmpty() && !bus().isEmpty();
        if (ok_ && joinBus) qputenv("DBUS_SESSION_BUS_ADDRESS", bus().toUtf8());
    }
    ~KWinSession() { stop(); }
    KWinSession(const KWinSession&) = delete;
    KWinSession& operator=(const KWinSession&) = delete;

    bool ok() const { return ok_; }
    QString error() const { return error_; }
    QString display() const { return values_.value(QStringLiteral("WAYLAND_DISPLAY")); }
    QString bus() const { return values_.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); }
    qint64 pid() const { return values_.value(QStringLiteral("KWIN_PID")).toLongLong(); }

    // Activates the window titled `caption` through a KWin script.
    bool focus(const QString& caption) {
        bool ok = false;
        script({QStringLiteral("focus"), folder_.path(), caption}, &ok);
        return ok;
    }
    // Whether KWin has a script loaded under `plugin`.
    bool scriptLoaded(const QString& plugin) {
        return script({QStringLiteral("loaded"), folder_.path(), plugin}, nullptr).trimmed() == QLatin1String("true");
    }

    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), display());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }
    // Starts a client; it is ended when the session stops.
    QProcess* startClient(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(clientEnvironment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        process->waitForStarted(10000);
        clients_.push_back(std::move(process));
        return clients_.back().get();
    }

    // Ends the clients, KWin and its bus (by pid). Later calls do nothing.
    void stop() {
        for (auto& client : clients_) {
            if (client->state() != QProcess::NotRunning) {
                client->terminate();
                if (!client->waitForFinished(3000)) client->kill();
                client->waitForFinished(3000);
            }
        }
        clients_.clear();
        if (stopped_) return;
        stopped_ = true;
        script({QStringLiteral("stop"), folder_.path()}, nullptr);
    }

private:
    QString script(const QStringList& arguments, bool* ok) {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("bash"), QStringList{QStringLiteral(PESTREL_KWIN_SESSION_SCRIPT)} + arguments);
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
    QMap<QString, QString> values_;
    std::vector<std::unique_ptr<QProcess>> clients_;
};

}  // namespace pestrel::test
