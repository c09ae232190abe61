// What a window manager's close button does to a window: a WM_DELETE_WINDOW message of the
// WM_PROTOCOLS kind, sent to the window's own program, which then decides what closing means. For tests
// on a display without a window manager (xdotool's windowclose destroys the window instead).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>

namespace orvane_test {

// Sends the message to the window (an X window id, as xdotool prints it) on the display; false when the
// display or the window id cannot be used.
inline bool closeAsWindowManager(const std::string& display, const std::string& window)
{
    char* end = nullptr;
    auto id = static_cast<xcb_window_t>(std::strtoul(window.c_str(), &end, 10));
    if (window.empty() || *end != '\0' || id == 0)
        return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    auto atom = [&](const char* name) -> xcb_atom_t {
        auto* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    bool sent = message.type != static_cast<xcb_atom_t>(XCB_ATOM_NONE) && message.data.data32[0] != static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    if (sent) {
        auto cookie = xcb_send_event_checked(connection, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        auto* error = xcb_request_check(connection, cookie);
        sent = error == nullptr;
        std::free(error);
    }
    xcb_disconnect(connection);
    return sent;
}

}  // namespace orvane_test
