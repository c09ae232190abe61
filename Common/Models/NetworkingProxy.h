// The proxy the networking layer uses: an address, a port, the proxy type and, when the proxy requires
// authentication, the user name and password. The password is a secret: nothing prints or logs it.
#pragma once

#include <optional>
#include <string>

enum class NetworkingProxyType : int { http = 0, https = 1 };

// Immutable value.
class NetworkingProxy {
public:
    NetworkingProxy(std::string ip, int port, NetworkingProxyType type,
                    std::optional<std::string> username = std::nullopt, std::optional<std::string> password = std::nullopt)
        : m_ip(std::move(ip)), m_port(port), m_type(type), m_username(std::move(username)), m_password(std::move(password))
    {
    }
    const std::string& ip() const { return m_ip; }
    int port() const { return m_port; }
    NetworkingProxyType type() const { return m_type; }
    const std::optional<std::string>& username() const { return m_username; }
    const std::optional<std::string>& password() const { return m_password; }
    bool operator==(const NetworkingProxy&) const = default;

private:
    std::string m_ip;
    int m_port = 0;
    NetworkingProxyType m_type = NetworkingProxyType::https;
    std::optional<std::string> m_username;
    std::optional<std::string> m_password;
};
