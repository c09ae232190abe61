#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"

#include <arpa/inet.h>

#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"
#include "Platform/Network/URLParts.h"

namespace {

// ":" and the port the URL names, or nothing when it names none.
std::string portSuffix(const std::string& url)
{
    auto parts = URLParts::parse(url);
    return parts && parts->port ? ":" + std::to_string(*parts->port) : std::string();
}

std::set<int> defaultAcceptableStatusCodes()
{
    std::set<int> codes;
    for (int code = 200; code <= 499; ++code)
        codes.insert(code);
    return codes;
}
}

BackendConfiguration::BackendConfiguration(std::string baseURL, std::string ipAddress,
                                           std::optional<HeaderMap> authHeaders, std::set<int> acceptableStatusCodes,
                                           BackendType type, std::vector<AdditionalParams> additionalParams,
                                           std::optional<std::string> friendlyName,
                                           std::optional<VersionNumber> version)
    : m_baseURL(std::move(baseURL)), m_authHeaders(std::move(authHeaders)),
      m_acceptableStatusCodes(std::move(acceptableStatusCodes)), m_additionalParams(std::move(additionalParams)),
      m_friendlyName(std::move(friendlyName)), m_version(std::move(version)), m_type(type),
      m_ipAddress(std::move(ipAddress))
{
}

BackendConfiguration::BackendConfiguration(std::string baseURL, std::optional<HeaderMap> authHeaders, BackendType type)
    : BackendConfiguration(std::move(baseURL), "", std::move(authHeaders), defaultAcceptableStatusCodes(), type, {},
                           std::nullopt, std::nullopt)
{
}

std::string BackendConfiguration::ipAddress() const
{
    MutexLock lock(m_mutex);
    return m_ipAddress;
}

void BackendConfiguration::setIpAddress(std::string ipAddress)
{
    MutexLock lock(m_mutex);
    m_ipAddress = std::move(ipAddress);
}

BackendConfiguration::ConnectionType BackendConfiguration::connectionType() const
{
    MutexLock lock(m_mutex);
    return m_connectionType;
}

void BackendConfiguration::setConnectionType(ConnectionType type)
{
    MutexLock lock(m_mutex);
    m_connectionType = type;
}

bool BackendConfiguration::skipsCertificateValidation() const
{
    MutexLock lock(m_mutex);
    return m_skipsCertificateValidation;
}

void BackendConfiguration::setSkipsCertificateValidation(bool skips)
{
    MutexLock lock(m_mutex);
    m_skipsCertificateValidation = skips;
}

std::string BackendConfiguration::effectiveBaseURL() const
{
    MutexLock lock(m_mutex);
    if (m_connectionType != ConnectionType::ipBased)
        return m_baseURL;
    // An address alone is an IP literal (IPv6 without brackets); it reaches the appliance on the port of
    // the base URL, which the appliance's host name serves on. An address given with its port keeps it.
    in6_addr ipv6{};
    if (::inet_pton(AF_INET6, m_ipAddress.c_str(), &ipv6) == 1)
        return "https://[" + m_ipAddress + "]" + portSuffix(m_baseURL);
    in_addr ipv4{};
    if (::inet_pton(AF_INET, m_ipAddress.c_str(), &ipv4) == 1)
        return "https://" + m_ipAddress + portSuffix(m_baseURL);
    return "https://" + m_ipAddress;
}

bool BackendConfiguration::isEqualToConfiguration(const BackendConfiguration& other) const
{
    return effectiveBaseURL() == other.effectiveBaseURL() && connectionType() == other.connectionType();
}

std::optional<URLRequest> BackendConfiguration::urlRequest(const OVRequest& request) const
{
    bool includeAdditionalHeaders = false;
    for (const auto& option : m_additionalParams)
        includeAdditionalHeaders = includeAdditionalHeaders || option.rawValue == AdditionalParams::includeAdditionalHeaders;
    return RequestEncoder().encode(request, effectiveBaseURL(), m_authHeaders, includeAdditionalHeaders);
}
