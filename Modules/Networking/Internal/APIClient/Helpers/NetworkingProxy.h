// The HTTP proxy in force: host, port, kind and optional credentials, as the user's proxy preferences
// give them, and the session settings made from it.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/Internal/URLLoading/URLSession.h"

enum class NetworkingProxyType : int { http = 0, https = 1 };

// Immutable value.
class NetworkingProxy {
public:
    NetworkingProxy(std::string ip, int port, NetworkingProxyType type);
    NetworkingProxy(std::string ip, int port, NetworkingProxyType type, std::optional<std::string> username,
                    std::optional<std::string> password);

    const std::string& ip() const { return m_ip; }
    int port() const { return m_port; }
    NetworkingProxyType type() const { return m_type; }
    const std::optional<std::string>& username() const { return m_username; }
    const std::optional<std::string>& password() const { return m_password; }

    // Host and port, the enable flag of its kind, and the credentials only when both are present.
    ConnectionProxy connectionProxyDictionary() const;

    bool operator==(const NetworkingProxy&) const = default;

private:
    std::string m_ip;
    int m_port = 0;
    NetworkingProxyType m_type = NetworkingProxyType::https;
    std::optional<std::string> m_username;
    std::optional<std::string> m_password;
};

// Source of the proxy in force (user preferences, the current user).
class OVProxyProvider {
public:
    virtual ~OVProxyProvider() = default;
    // Thread-safe; read before every request.
    virtual std::optional<NetworkingProxy> proxy() const = 0;
};
