// Backends per drive and purpose, their headers and their middleware chain.
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Modules/Networking/APIClient/BackendProvider/DKDrivesServiceSavedDriveEvent.h"
#include "Modules/Networking/APIClient/BackendProvider/LaunchContextAdapter.h"
#include "Modules/Networking/APIClient/BackendProvider/SupportBackendConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/CertificateHandler.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/AuthorizationBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/CURLPreparingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"

namespace {
constexpr const char* kAuthorization = "Authorization";

// True when the domain text (with an optional port) is an IPv4 or bracketed IPv6 address.
bool isAddress(const std::string& domain)
{
    std::string host = domain;
    if (!host.empty() && host.front() == '[') {
        auto end = host.find(']');
        // The brackets and any port after them are dropped: "[::1]:8443" has its ']' at index 4,
        // so substr(1, 3) leaves "::1". Without a closing bracket the text stays whole and fails
        // to parse below.
        host = end == std::string::npos ? host : host.substr(1, end - 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        host = host.substr(0, colon);
    }
    // Sized for an IPv6 address, the larger of the two forms. Only the return value matters:
    // inet_pton gives 1 for a well-formed address and 0 for a host name, and the parsed bytes are
    // dropped.
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}
}

DKBackendProvider::DKBackendProvider(HeaderMap authHeaders, std::shared_ptr<OVProxyProvider> proxyProvider,
                                     BackendsChangedBlock backendsChangedBlock, Dependencies dependencies)
    : m_authHeaders(std::move(authHeaders)),
      m_proxyProvider(std::move(proxyProvider)),
      m_selectedBackendChangedBlock(std::move(backendsChangedBlock)),
      m_dependencies(std::move(dependencies))
{
}

std::string DKBackendProvider::authorizationHeaderValue(const std::string& accessToken)
{
    return HttpHeader::authHeaderWithToken(accessToken);
}

// Only a weak reference is kept, so the caller must keep the provider alive. Backends already
// cached keep the headers they were built with; the new provider is asked only when a backend is
// built.
void DKBackendProvider::setTokenProvider(std::weak_ptr<DriveTokenProvider> tokenProvider)
{
    MutexLock lock(m_mutex);
    m_tokenProvider = std::move(tokenProvider);
}

// Null when no provider was set or the one set has since been destroyed.
std::shared_ptr<DriveTokenProvider> DKBackendProvider::tokenProvider() const
{
    MutexLock lock(m_mutex);
    return m_tokenProvider.lock();
}

// Returns a copy of the map, so the caller can walk it without the lock; the backends in it are
// still the shared ones.
std::map<std::string, BackendPtr> DKBackendProvider::domainBackends() const
{
    MutexLock lock(m_mutex);
    return m_domainBackends;
}

std::map<std::string, BackendPtr> DKBackendProvider::cloudConfigurationBackends() const
{
    MutexLock lock(m_mutex);
    return m_cloudConfigurationBackends;
}

// Lookup, build and insert happen under one lock, so two threads asking for the same drive ID get
// the same backend. The token provider is called with m_mutex held and so must not wait for a
// thread that needs this mutex.
std::shared_ptr<OVBackendService> DKBackendProvider::backendForDrive(const Drive& drive)
{
    MutexLock lock(m_mutex);
    if (auto cached = m_domainBackends.find(drive.driveID()); cached != m_domainBackends.end())
        return cached->second;
    std::shared_ptr<Token> token;
    if (auto provider = m_tokenProvider.lock())
        token = provider->tokenForDrive(drive);
    auto backend = backendForDriveLocked(drive, token);
    m_domainBackends[drive.driveID()] = backend;
    return backend;
}

// Neither reads nor fills the cache: each call builds a new backend from the given token and
// leaves the one cached for the drive in place.
BackendPtr DKBackendProvider::backendForDrive(const Drive& drive, const std::shared_ptr<Token>& token)
{
    MutexLock lock(m_mutex);
    return backendForDriveLocked(drive, token);
}

// Expects m_mutex to be held. A missing or empty token leaves the shared headers as they are;
// otherwise the drive's token replaces any Authorization value among them.
BackendPtr DKBackendProvider::backendForDriveLocked(const Drive& drive, const std::shared_ptr<Token>& token)
{
    HeaderMap headers = m_authHeaders;
    if (token && !token->accessToken.empty())
        headers[kAuthorization] = authorizationHeaderValue(token->accessToken);
    // The middleware is off because the drive's own token is already in the headers; turned on, it
    // would bring in the user's token provider.
    return backendWithBaseURLString("https://" + drive.domainURLString, headers, AuthMiddleware::off);
}

// Expects m_mutex to be held, since it reads m_tokenProvider. Works on a copy, so one drive's
// token never ends up in m_authHeaders.
HeaderMap DKBackendProvider::headersWithTokenLocked(const Drive& drive)
{
    HeaderMap headers = m_authHeaders;
    std::shared_ptr<Token> token;
    if (auto provider = m_tokenProvider.lock())
        token = provider->tokenForDrive(drive);
    if (token && !token->accessToken.empty())
        headers[kAuthorization] = authorizationHeaderValue(token->accessToken);
    return headers;
}

BackendPtr DKBackendProvider::cloudConfigurationBackendForDrive(const Drive& drive)
{
    MutexLock lock(m_mutex);
    if (auto cached = m_cloudConfigurationBackends.find(drive.driveID()); cached != m_cloudConfigurationBackends.end())
        return cached->second;
    // The actual domain wins when the drive has one; the address check below must look at the same
    // text that goes into the URL.
    const std::string& domain = drive.actualDomainURLString.empty() ? drive.domainURLString : drive.actualDomainURLString;
    // An address cannot take the "sync-" label: its sync endpoints sit on the address itself.
    std::string prefix = isAddress(domain) ? "https://" : "https://sync-";
    // A host named drive.test is reached at sync-drive.test/v5, while an address keeps its host
    // and port and gains only /v5.
    auto backend = backendWithBaseURLString(prefix + domain + "/v5", headersWithTokenLocked(drive), AuthMiddleware::off);
    m_cloudConfigurationBackends[drive.driveID()] = backend;
    return backend;
}

// Not cached: the support token shapes both the base URL and the headers, so each call builds a
// backend for the token it is given.
std::shared_ptr<OVBackendService> DKBackendProvider::supportBackendForDrive(const Drive& drive, const SupportToken& token)
{
    MutexLock lock(m_mutex);
    return backendWithBaseURLString(SupportBackendConfiguration::baseURL(token),
                                    SupportBackendConfiguration::headers(m_authHeaders, drive, token), AuthMiddleware::off);
}

BackendPtr DKBackendProvider::backendWithBaseURLString(const std::string& baseURL, const HeaderMap& headers,
                                                       AuthMiddleware authMiddleware)
{
    return backendWithConfiguration(std::make_shared<BackendConfiguration>(baseURL, headers, BackendType::cloud),
                                    authMiddleware);
}

BackendPtr DKBackendProvider::backendWithConfiguration(BackendConfigurationPtr configuration, AuthMiddleware authMiddleware)
{
    auto loggerFor = [this](const std::string& fileName) -> std::shared_ptr<Logger> {
        // A logger factory passed in with the dependencies takes precedence over the shared one.
        if (m_dependencies.loggerWithLogFileName)
            return m_dependencies.loggerWithLogFileName(fileName);
        return ZDLoggerFactory::sharedInstance().loggerWithLogFileName(fileName);
    };
    auto networkingLogger = loggerFor(kNetworkingLogFileName);
    auto curlLogger = loggerFor(kCurlLogFileName);
    std::shared_ptr<LaunchContextProtocol> launchContext = m_dependencies.launchContext;
    if (!launchContext)
        launchContext = std::make_shared<LaunchContextAdapter>();

    // The order here is the order passed to BackendFactory: authorization, when on, comes before
    // the cURL step, and the proxy step is last.
    std::vector<BackendMiddlewarePtr> middleware;
    middleware.push_back(std::make_shared<RequestIdentificationBackendMiddleware>());
    middleware.push_back(std::make_shared<LoggingBackendMiddleware>(networkingLogger));
    if (authMiddleware == AuthMiddleware::on) {
        std::shared_ptr<OVTokenProvider> userTokens = m_dependencies.currentUserTokenProvider;
        // Looked up at each build, so without an injected provider the backend gets whoever is the
        // current user at that moment.
        if (!userTokens)
            userTokens = OrvaneUserInfo::getCurrentUser();
        middleware.push_back(std::make_shared<AuthorizationBackendMiddleware>(std::move(userTokens)));
    }
    middleware.push_back(std::make_shared<CURLPreparingBackendMiddleware>(curlLogger, std::move(launchContext)));
    middleware.push_back(std::make_shared<ProxyBackendMiddleware>(m_proxyProvider));
    return BackendFactory::backend(configuration, middleware, networkingLogger, m_dependencies.additionalTrustedCertificates);
}

// Forgets both cached backends of a saved drive, so the next request builds them again from the
// drive and token of that time. Callers still holding an old backend keep it alive through their
// shared pointer.
void DKBackendProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    const auto* saved = dynamic_cast<const DKDrivesServiceSavedDriveEvent*>(event.get());
    // A null event or one of another type fails the cast, and an account without a drive has no ID
    // to look up; the caches then stay as they are.
    if (!saved || !saved->account().drive)
        return;
    const std::string& driveId = saved->account().drive->driveID();
    MutexLock lock(m_mutex);
    m_domainBackends.erase(driveId);
    m_cloudConfigurationBackends.erase(driveId);
}

std::filesystem::path DKBackendProvider::trustedCertificatesFromEnvironment() { return trustedcertificates::fromEnvironment(); }
