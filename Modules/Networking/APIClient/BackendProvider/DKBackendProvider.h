// The application's source of backends for its services: per drive a cached backend for the drive's
// domain and one for the cloud-configuration host, support backends made from a support token, all with
// the application's common headers, the drive's token and the standard middleware chain writing the
// networking and cURL logs. A drive's cached backends are dropped when the drive is saved again, so the
// next request is built with its new token.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/EventBus/OVEventListener.h"
#include "Common/Logger/Logger.h"
#include "Common/UserInfo/OVProxyProvider.h"
#include "Common/UserInfo/OVTokenProvider.h"
// The interface (and its support token) is the support-log code's; only its inline parts are used here.
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/DriveTokenProvider.h"
#include "Modules/Networking/APIClient/BackendService/Backend.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LaunchContextProtocol.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Network/TrustedCertificates.h"

// Owned by the application for its whole life (one instance, registered on the event bus for saved
// drives). Thread-safe: the per-drive operations and the saved-drive handling run under one recursive
// lock per provider, so callers on any thread get one backend per drive and purpose. The token provider
// is asked, and missing backends are built, while that lock is held: it must not call back into the
// provider.
class DKBackendProvider final : public OVBackendProvider, public OVEventListener {
public:
    using BackendsChangedBlock = std::function<void()>;
    enum class AuthMiddleware { off, on };

    static constexpr const char* kNetworkingLogFileName = "networking.log";
    // A PEM file trusted besides the system's certificates (never instead of checks), named by this
    // variable: the application and its file-system daemons read the same one.
    static constexpr const char* kTrustedCertificatesVariable = trustedcertificates::kVariable;
    // The file the variable names; empty when it is unset, not absolute or not a regular file.
    static std::filesystem::path trustedCertificatesFromEnvironment();
    static constexpr const char* kCurlLogFileName = "curl.log";

    // What backends are built with besides the application's values; an empty member takes the
    // process's own (the logger factory's loggers, the current launch context, the current user).
    struct Dependencies {
        std::function<std::shared_ptr<Logger>(const std::string& fileName)> loggerWithLogFileName;
        std::shared_ptr<LaunchContextProtocol> launchContext;
        // The authorization middleware's source, used only by backends built with AuthMiddleware::on.
        std::shared_ptr<OVTokenProvider> currentUserTokenProvider;
        // A PEM file trusted besides the system's certificates; empty: none.
        std::filesystem::path additionalTrustedCertificates;
    };

    // authHeaders: sent by every backend ("User-Agent", "X-Orvane-Action-Source", "Orvane-Client-Id").
    // proxyProvider: required (not null); asked before every attempt of every backend.
    // backendsChangedBlock: kept, never called here.
    DKBackendProvider(HeaderMap authHeaders, std::shared_ptr<OVProxyProvider> proxyProvider,
                      BackendsChangedBlock backendsChangedBlock, Dependencies dependencies = {});

    // The drive's cached domain backend (a Backend), built with the token provider's token on first
    // request.
    std::shared_ptr<OVBackendService> backendForDrive(const Drive& drive) override;
    // A new domain backend authorized with the token (none, or one without access token: no
    // "Authorization"); not cached.
    BackendPtr backendForDrive(const Drive& drive, const std::shared_ptr<Token>& token);
    // The drive's cached backend for "https://sync-<actual domain, else domain>/v5" ("https://<address>/v5"
    // for an IP address, which cannot take the label).
    BackendPtr cloudConfigurationBackendForDrive(const Drive& drive);
    // A new backend (a Backend) for the support-log service at the token's domain; not cached.
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive& drive, const SupportToken& token) override;
    // A new backend with the standard middleware chain; takes no lock.
    BackendPtr backendWithBaseURLString(const std::string& baseURL, const HeaderMap& headers, AuthMiddleware authMiddleware);
    // The same chain over a configuration the caller made (an appliance's).
    BackendPtr backendWithConfiguration(BackendConfigurationPtr configuration, AuthMiddleware authMiddleware);

    // A DKDrivesServiceSavedDriveEvent drops the drive's cached backends; other events are ignored.
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    // The drives service, set once it exists; held weakly (it holds the provider).
    void setTokenProvider(std::weak_ptr<DriveTokenProvider> tokenProvider);
    std::shared_ptr<DriveTokenProvider> tokenProvider() const;
    const HeaderMap& authHeaders() const { return m_authHeaders; }
    const BackendsChangedBlock& selectedBackendChangedBlock() const { return m_selectedBackendChangedBlock; }
    const std::shared_ptr<OVProxyProvider>& proxyProvider() const { return m_proxyProvider; }
    std::map<std::string, BackendPtr> domainBackends() const;
    std::map<std::string, BackendPtr> cloudConfigurationBackends() const;

    // "OAUTH oauth_token=<access token>,oauth_version=2.0" (a secret: never logged).
    static std::string authorizationHeaderValue(const std::string& accessToken);

private:
    // authHeaders plus the authorization header of the drive's current token, when it has one.
    HeaderMap headersWithTokenLocked(const Drive& drive) REQUIRES(m_mutex);
    BackendPtr backendForDriveLocked(const Drive& drive, const std::shared_ptr<Token>& token) REQUIRES(m_mutex);

    // Set once in the constructor.
    const HeaderMap m_authHeaders;
    const std::shared_ptr<OVProxyProvider> m_proxyProvider;
    const BackendsChangedBlock m_selectedBackendChangedBlock;
    const Dependencies m_dependencies;
    mutable Mutex m_mutex;
    std::weak_ptr<DriveTokenProvider> m_tokenProvider GUARDED_BY(m_mutex);
    std::map<std::string, BackendPtr> m_domainBackends GUARDED_BY(m_mutex);
    std::map<std::string, BackendPtr> m_cloudConfigurationBackends GUARDED_BY(m_mutex);
};

using OVDKBackendProvider = DKBackendProvider;
