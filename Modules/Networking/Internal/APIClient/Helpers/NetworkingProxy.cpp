#include "Modules/Networking/Internal/APIClient/Helpers/NetworkingProxy.h"

NetworkingProxy::NetworkingProxy(std::string ip, int port, NetworkingProxyType type)
    : NetworkingProxy(std::move(ip), port, type, std::nullopt, std::nullopt)
{
}

NetworkingProxy::NetworkingProxy(std::string ip, int port, NetworkingProxyType type,
                                 std::optional<std::string> username, std::optional<std::string> password)
    : m_ip(std::move(ip)), m_port(port), m_type(type), m_username(std::move(username)), m_password(std::move(password))
{
}

ConnectionProxy NetworkingProxy::connectionProxyDictionary() const
{
    ConnectionProxy dictionary;
    dictionary.host = m_ip;
    dictionary.port = m_port;
    dictionary.httpsEnable = m_type == NetworkingProxyType::https;
    dictionary.httpEnable = m_type == NetworkingProxyType::http;
    if (m_username && m_password) {
        dictionary.username = m_username;
        dictionary.password = m_password;
    }
    return dictionary;
}
