#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"

#include "Modules/Networking/APIClient/BackendService/RequestEncoder.h"

namespace {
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
    return m_connectionType == ConnectionType::ipBased ? "https://" + m_ipAddress : m_baseURL;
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
