// Requesters with their own backends, configurations and accepted statuses.
#include "Components/Authentication/Requesters/LoginRequestersFactory.h"

#include <arpa/inet.h>

#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"

namespace {
std::set<int> statusRange(int first, int last)
{
    std::set<int> statuses;
    for (int status = first; status <= last; ++status)
        statuses.insert(status);
    return statuses;
}

bool isLoopbackHost(const std::string& host)
{
    in_addr address{};
    if (::inet_pton(AF_INET, host.c_str(), &address) == 1)
        return (ntohl(address.s_addr) >> 24) == 127;
    return host == "localhost" || host == "[::1]";
}
}  // namespace

LoginRequestersFactory::LoginRequestersFactory(std::string deviceId, HeaderMap headers, BackendMaker backendFactory,
                                               SignInServiceSettings settings)
    : m_deviceId(std::move(deviceId)), m_backendFactory(std::move(backendFactory)), m_headers(std::move(headers)),
      m_settings(std::move(settings))
{
}

std::shared_ptr<LoginRequestersFactory> LoginRequestersFactory::factory(std::string deviceId, HeaderMap headers,
                                                                        std::vector<BackendMiddlewarePtr> middleware,
                                                                        SignInServiceSettings settings,
                                                                        std::string additionalTrustedCertificates)
{
    BackendMaker maker = [middleware = std::move(middleware), certificates = std::move(additionalTrustedCertificates)](
                             BackendConfigurationPtr configuration) -> std::shared_ptr<OVBackendService> {
        return BackendFactory::backend(std::move(configuration), middleware, nullptr, certificates);
    };
    return std::make_shared<LoginRequestersFactory>(std::move(deviceId), std::move(headers), std::move(maker),
                                                    std::move(settings));
}

std::string LoginRequestersFactory::baseURL(const std::string& domainURL)
{
    constexpr std::string_view kInsecure = "http://";
    if (domainURL.find("://") == std::string::npos)
        return "https://" + domainURL;
    if (domainURL.size() >= kInsecure.size() &&
        std::equal(kInsecure.begin(), kInsecure.end(), domainURL.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        std::string rest = domainURL.substr(kInsecure.size());
        std::string authority = rest.substr(0, rest.find_first_of("/?#"));
        std::string host = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
        if (host.starts_with("[")) {
            host = host.substr(0, host.find(']') + 1);
        } else {
            host = host.substr(0, host.find(':'));
        }
        if (!isLoopbackHost(host))
            return "https://" + rest;
    }
    return domainURL;
}

BackendConfigurationPtr LoginRequestersFactory::configuration(std::string baseURL, std::set<int> acceptableStatusCodes) const
{
    return std::make_shared<BackendConfiguration>(std::move(baseURL), "", m_headers, std::move(acceptableStatusCodes),
                                                  BackendType::cloud, std::vector<AdditionalParams>{}, std::nullopt,
                                                  std::nullopt);
}

std::shared_ptr<DomainsRequesterProtocol> LoginRequestersFactory::domainsRequester()
{
    std::set<int> accepted = statusRange(200, 399);
    accepted.insert(404);
    std::vector<std::shared_ptr<OVBackendService>> backends;
    backends.push_back(m_backendFactory(configuration(m_settings.commercialSignInURL, accepted)));
    backends.push_back(m_backendFactory(configuration(m_settings.governmentSignInURL, accepted)));
    return std::make_shared<DomainsRequester>(m_deviceId, std::move(backends));
}

std::shared_ptr<AuthorizationMetadataRequesterProtocol> LoginRequestersFactory::authorizationMetadataRequester(
    const std::string& domainURL)
{
    return std::make_shared<AuthorizationMetadataRequester>(
        m_deviceId, m_backendFactory(configuration(baseURL(domainURL), statusRange(200, 399))));
}

std::shared_ptr<AuthorizationRequesterProtocol> LoginRequestersFactory::authorizationRequester(const std::string& domainURL)
{
    return std::make_shared<AuthorizationRequester>(
        m_deviceId, m_backendFactory(configuration(baseURL(domainURL), statusRange(200, 499))));
}
