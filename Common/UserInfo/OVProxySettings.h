// The proxy configuration as one value, as the preferences views, the command-line service and the
// administrator's setup file pass it around. The password is a secret: never log this value whole.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Immutable value; thread-safe.
class OVProxySettings {
public:
    OVProxySettings(bool proxyEnabled, std::string address, std::string port, bool requiresAuthentication,
                    std::string username, std::string password);

    bool proxyEnabled() const { return m_proxyEnabled; }
    const std::string& address() const { return m_address; }
    // The port as the user typed it.
    const std::string& port() const { return m_port; }
    bool requiresAuthentication() const { return m_requiresAuthentication; }
    const std::string& username() const { return m_username; }
    const std::string& password() const { return m_password; }

    bool operator==(const OVProxySettings& other) const = default;

    // {"proxyEnabled", "port", "address", "requiresAuthentication", "username", "password"} in that order.
    nlohmann::ordered_json toJson() const;
    // Every member is required with its kind; otherwise nothing is made.
    [[nodiscard]] static Expected<OVProxySettings> fromJson(const nlohmann::json& json);

private:
    bool m_proxyEnabled;
    std::string m_address;
    std::string m_port;
    bool m_requiresAuthentication;
    std::string m_username;
    std::string m_password;
};
