// The proxy the networking layer uses: an address, a port, the proxy type and, when the proxy requires
// authentication, the user name and password. The password is a secret: nothing prints or logs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Value type.
struct NetworkingProxy {
    static constexpr int kTypeHTTPS = 1;

    std::string host;
    std::int64_t port = 0;
    int type = kTypeHTTPS;
    std::optional<std::string> username;
    std::optional<std::string> password;

    bool operator==(const NetworkingProxy&) const = default;
};
