#include "host/x11/x11_display.h"

#include <QGuiApplication>

#include <sys/socket.h>
#include <xcb/xcb.h>

namespace pestrel {

namespace {

// What the kernel grants of it (it caps the size at net.core.wmem_max and doubles it) leaves room for several
// repainted digits.
constexpr int kSendBufferBytes = 1 << 20;

}  // namespace

void widenDisplaySendBuffer() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    const int socket = xcb_get_file_descriptor(x11->connection());
    const int bytes = kSendBufferBytes;
    // A refusal leaves the connection as it was: slower to drain, no less correct.
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

}  // namespace pestrel
