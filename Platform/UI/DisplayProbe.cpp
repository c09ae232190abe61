#include "Platform/UI/DisplayProbe.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include "Platform/Process/ProcessEnvironment.h"

namespace {

bool connectsToUnixSocket(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    bool connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0;
    ::close(descriptor);
    return connected;
}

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
        if (connectsToUnixSocket(socket.string(), false))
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
