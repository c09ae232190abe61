#include "Common/IPC/LocalEndpoints.h"

#include <charconv>

namespace {

bool isPortText(std::string_view text)
{
    if (text.empty() || text.size() > 5 || text.front() == '0')
        return false;
    unsigned port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

}  // namespace

bool LocalEndpoints::isLocal(const std::string& endpoint, const std::filesystem::path& runtimeFolder)
{
    constexpr std::string_view kTCPPrefix = "tcp://127.0.0.1:";
    constexpr std::string_view kIPCPrefix = "ipc://";
    std::string_view text = endpoint;
    if (text.starts_with(kTCPPrefix))
        return isPortText(text.substr(kTCPPrefix.size()));
    if (!text.starts_with(kIPCPrefix) || runtimeFolder.empty())
        return false;
    std::filesystem::path socket(std::string(text.substr(kIPCPrefix.size())));
    if (!socket.is_absolute() || socket.filename().empty())
        return false;
    for (const auto& part : socket)
        if (part == "." || part == "..")
            return false;
    if (socket.lexically_normal() != socket)
        return false;
    return socket.parent_path() == runtimeFolder.lexically_normal();
}
