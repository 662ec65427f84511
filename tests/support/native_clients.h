#pragma once

// The client programs a test starts on its compositor: each is started with the compositor's client environment
// and ended (asked to terminate, then killed) when the session stops.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pestrel::test {

// The environment of a native Wayland client of the compositor at `display`: no X display to fall back to.
inline QProcessEnvironment nativeClientEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

class NativeClients final {
public:
    QProcess* start(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        process->waitForStarted(10000);
        clients_.push_back(std::move(process));
        return clients_.back().get();
    }

    void stopAll() {
        for (auto& client : clients_) {
            if (client->state() != QProcess::NotRunning) {
                client->terminate();
                if (!client->waitForFinished(3000)) client->kill();
                client->waitForFinished(3000);
            }
        }
        clients_.clear();
    }

private:
    std::vector<std::unique_ptr<QProcess>> clients_;
};

}  // namespace pestrel::test
