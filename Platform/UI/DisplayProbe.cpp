#include "Platform/UI/DisplayProbe.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include "Platform/Network/UnixSocketProbe.h"
#include "Platform/Process/ProcessEnvironment.h"

namespace {

std::string valueOf(const std::map<std::string, std::string>& environment, const char* key)
{
    auto found = environment.find(key);
    return found == environment.end() ? std::string() : found->second;
}

}  // namespace

bool DisplayProbe::isDisplayReachable(const std::map<std::string, std::string>& environment)
{
    auto platform = valueOf(environment, "QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return true;
    auto wayland = valueOf(environment, "WAYLAND_DISPLAY");
    if (!wayland.empty() && platform != "xcb") {
        std::filesystem::path socket = wayland;
        if (socket.is_relative())
            socket = std::filesystem::path(valueOf(environment, "XDG_RUNTIME_DIR")) / socket;
        if (unixSocketAcceptsConnections(socket.string(), false))
            return true;
    }
    auto display = valueOf(environment, "DISPLAY");
    if (display.empty())
        return false;
    // A real connection, authorization included: Qt ends the process when its own one fails.
    auto* connection = xcb_connect(display.c_str(), nullptr);
    bool connected = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return connected;
}

bool DisplayProbe::isDisplayReachable() { return isDisplayReachable(currentProcessEnvironment()); }
