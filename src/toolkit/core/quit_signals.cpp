#include "toolkit/core/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace pestrel {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pair the handler wakes the event loop through; a signal handler may only write to it.
int wakeFd = -1;
volatile std::sig_atomic_t quitting = 0;

extern "C" void onTerminationSignal(int signal) {
    if (quitting) {
        // Asked again while the clean-up runs: end now, as without a handler.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    quitting = 1;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
}

}  // namespace

bool quitOnTerminationSignals() {
    auto* app = QCoreApplication::instance();
    if (!app || wakeFd != -1) return false;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return false;
    wakeFd = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier, fd = fds[0]] {
        char byte = 0;
        while (::read(fd, &byte, 1) > 0) {
        }
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
    return true;
}

}  // namespace pestrel
