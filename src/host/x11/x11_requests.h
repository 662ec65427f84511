#pragma once

// Small helpers around xcb requests: replies that free themselves, a failed request told apart from an empty
// answer, and window properties checked against their reply.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace pestrel::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The reply to a request, or null when the request failed. The error itself is dropped: a window that vanished
// answers BadWindow, which to the caller simply means "gone".
template <class T, class Cookie>
Reply<T> await(xcb_connection_t* c, T* (*fn)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    T* reply = fn(c, cookie, &error);
    std::free(error);
    return Reply<T>(reply);
}

// A window property whose format and length have been checked against the reply.
class Property {
public:
    Property() = default;
    explicit Property(Reply<xcb_get_property_reply_t> reply) : failed_(!reply) {
        if (!reply || reply->type == XCB_ATOM_NONE) {
            return;
        }
        const std::uint8_t format = reply->format;
        if (format != 8 && format != 16 && format != 32) {
            return;
        }
        const std::uint64_t bytes = std::uint64_t{reply->value_len} * (format / 8);
        const int available = xcb_get_property_value_length(reply.get());
        if (available < 0 || bytes > static_cast<std::uint64_t>(available)) {
            return;
        }
        bytes_ = static_cast<std::size_t>(bytes);
        complete_ = reply->bytes_after == 0;
        reply_ = std::move(reply);
    }

    // Whether the request failed: the window does not exist (any more). An absent property is not a failure.
    bool failed() const { return failed_; }
    // Whether the window has the property at all (of a format that can be read).
    bool present() const { return reply_ != nullptr; }
    // Whether the whole value was read (not cut at the requested length).
    bool complete() const { return complete_; }
    xcb_atom_t type() const { return reply_ ? reply_->type : xcb_atom_t{XCB_ATOM_NONE}; }
    std::uint8_t format() const { return reply_ ? reply_->format : 0; }

    std::string_view text() const {
        if (!reply_ || reply_->format != 8) {
            return {};
        }
        return {static_cast<const char*>(xcb_get_property_value(reply_.get())), bytes_};
    }
    // The values of a format-32 property of the expected type (any type when `type` is none).
    std::span<const std::uint32_t> longs(xcb_atom_t type = XCB_ATOM_NONE) const {
        if (!reply_ || reply_->format != 32 || (type != XCB_ATOM_NONE && reply_->type != type)) {
            return {};
        }
        return {static_cast<const std::uint32_t*>(xcb_get_property_value(reply_.get())), bytes_ / 4};
    }

private:
    Reply<xcb_get_property_reply_t> reply_;
    std::size_t bytes_ = 0;
    bool complete_ = false;
    bool failed_ = false;
};

inline xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom,
                                                 std::uint32_t maxLongs) {
    return xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs);
}

inline Property awaitProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return Property(await(c, xcb_get_property_reply, cookie));
}

}  // namespace pestrel::x11
