/*
 * Picks and implements the desktop idle-time source. The X11 source owns its own xcb connection
 * and asks the MIT-SCREEN-SAVER extension about the first screen's root on each call. The Mutter
 * source makes a blocking session-bus call each time. createIdleSource tries X11 outside Wayland,
 * then Mutter's monitor, then Wayland announcements, and gives null when none answers.
 */
#include "presence/idle_sources.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "presence/wayland_idle_source.h"
#include "toolkit/core/clock.h"

namespace pestrel {

namespace {

class X11IdleSource final : public IdleSource {
public:
    explicit X11IdleSource(xcb_connection_t* connection) : connection_(connection) {
        // The root of the first screen in the setup; every later query asks about this window.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    // The source owns the connection handed to it by createX11IdleSource and closes it here.
    ~X11IdleSource() override { xcb_disconnect(connection_); }

    std::optional<Duration> idleTime() override {
        // A connection that has broken, such as when the X server went away, gives no reading.
        if (xcb_connection_has_error(connection_)) return std::nullopt;
        xcb_screensaver_query_info_reply_t* reply =
            xcb_screensaver_query_info_reply(connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
        if (!reply) return std::nullopt;
        const Duration idle = std::chrono::milliseconds(reply->ms_since_user_input);
        // xcb replies are allocated with malloc and the caller frees them.
        std::free(reply);
        return idle;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Mutter's core idle monitor answers GetIdletime in milliseconds.
class MutterIdleSource final : public IdleSource {
public:
    static constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";

    std::optional<Duration> idleTime() override {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
            QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
        // A short wait once a second: the monitor answers from memory.
        const QDBusReply<quint64> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
        if (!reply.isValid()) return std::nullopt;
        return std::chrono::milliseconds(static_cast<std::int64_t>(reply.value()));
    }
};

}  // namespace

std::unique_ptr<IdleSource> createX11IdleSource(const char* display) {
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    // xcb_connect returns a connection object even when it fails, so that object is disconnected
    // before returning.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    // Without the extension the source gives null, and createIdleSource goes on to Mutter.
    if (!extension || !extension->present) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<X11IdleSource>(connection);
}

std::unique_ptr<IdleSource> createIdleSource() {
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    // Under a Wayland compositor the X server is Xwayland, which sees the input of X clients only: a user typing
    // into a native window would look idle to it.
    const bool wayland = session == "wayland" || (session != "x11" && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (!wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (auto x11 = createX11IdleSource()) return x11;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(QString::fromLatin1(MutterIdleSource::kService)).value()) {
        return std::make_unique<MutterIdleSource>();
    }
    if (wayland) {
        if (auto notified = WaylandIdleSource::open(nullptr, systemClock())) return notified;
    }
    return nullptr;
}

}  // namespace pestrel
