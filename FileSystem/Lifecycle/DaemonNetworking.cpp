#include "FileSystem/Lifecycle/DaemonNetworking.h"

#include <algorithm>
#include <cctype>

#include "Common/UserInfo/HttpHeader.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/CloudStrategiesSupervisor.h"
#include "Platform/Network/URLParts.h"

namespace {

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The host of an authority "host[:port]" or "[v6]:port"; user information is refused.
std::optional<std::string> hostOfAuthority(const std::string& authority)
{
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::nullopt;
    if (authority.starts_with("[")) {
        auto close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        return authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

std::optional<std::string> DaemonNetworking::baseURLForDomain(const std::string& domainURL)
{
    constexpr std::string_view kSecure = "https://";
    constexpr std::string_view kInsecure = "http://";
    if (domainURL.empty())
        return std::nullopt;
    std::string lower = lowercased(domainURL);
    std::string rest;
    bool insecure = false;
    if (lower.starts_with(kSecure)) {
        rest = domainURL.substr(kSecure.size());
    } else if (lower.starts_with(kInsecure)) {
        rest = domainURL.substr(kInsecure.size());
        insecure = true;
    } else if (domainURL.find("://") == std::string::npos) {
        rest = domainURL;
    } else {
        return std::nullopt;
    }
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    auto host = hostOfAuthority(rest.substr(0, rest.find_first_of("/?#")));
    if (!host || host->empty())
        return std::nullopt;
    if (insecure && !URLParts::isLoopbackHost(lowercased(*host)))
        return std::nullopt;
    return std::string(insecure ? kInsecure : kSecure) + rest;
}

HeaderMap DaemonNetworking::requestHeaders(const std::string& deviceId)
{
    return {{"User-Agent", HttpHeader().httpHeaderWithDSSupport(false)},
            {"X-Orvane-Action-Source", "OVD"},
            {"Orvane-Client-Id", deviceId}};
}

BackendPtr DaemonNetworking::cloudBackendForDomain(const std::string& domainURL, const std::string& deviceId)
{
    auto baseURL = baseURLForDomain(domainURL);
    if (!baseURL)
        return nullptr;
    auto user = OrvaneUserInfo::getCurrentUser();
    DKBackendProvider::Dependencies dependencies;
    dependencies.currentUserTokenProvider = user;
    dependencies.additionalTrustedCertificates = DKBackendProvider::trustedCertificatesFromEnvironment();
    DKBackendProvider provider(requestHeaders(deviceId), user, nullptr, std::move(dependencies));
    return provider.backendWithBaseURLString(*baseURL, provider.authHeaders(), DKBackendProvider::AuthMiddleware::on);
}

BackendPtr DaemonNetworking::applianceBackend(BackendConfigurationPtr configuration)
{
    auto user = OrvaneUserInfo::getCurrentUser();
    DKBackendProvider::Dependencies dependencies;
    dependencies.currentUserTokenProvider = user;
    dependencies.additionalTrustedCertificates = DKBackendProvider::trustedCertificatesFromEnvironment();
    DKBackendProvider provider(configuration->authHeaders().value_or(HeaderMap{}), user, nullptr, std::move(dependencies));
    return provider.backendWithConfiguration(std::move(configuration), DKBackendProvider::AuthMiddleware::on);
}

std::shared_ptr<BackendDispatcher> DaemonNetworking::backendDispatcherForBackend(BackendPtr cloudBackend)
{
    if (!cloudBackend)
        return nullptr;
    return std::make_shared<BackendDispatcher>(std::make_unique<CloudStrategiesSupervisor>(std::move(cloudBackend)));
}

std::shared_ptr<BackendDispatcher> DaemonNetworking::backendDispatcherForDomain(const std::string& domainURL)
{
    return backendDispatcherForBackend(cloudBackendForDomain(domainURL));
}
