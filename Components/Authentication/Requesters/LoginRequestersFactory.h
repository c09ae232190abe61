// Makes the three requesters of a sign-in, each with a new backend of its own: the domains requester over
// the two domain-lookup sign-in services, and for a domain address the metadata and the authorization
// requesters. Nothing is cached.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Components/Authentication/Domains/DomainsRequester.h"
#include "Components/Authentication/Requesters/AuthorizationMetadataRequester.h"
#include "Components/Authentication/Requesters/AuthorizationRequester.h"
#include "Modules/Networking/APIClient/BackendService/BackendConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/BackendMiddleware.h"

// Thread-safe: all methods.
class LoginRequestersFactoryProtocol {
public:
    virtual ~LoginRequestersFactoryProtocol() = default;
    virtual const std::string& deviceId() const = 0;
    virtual std::shared_ptr<DomainsRequesterProtocol> domainsRequester() = 0;
    virtual std::shared_ptr<AuthorizationMetadataRequesterProtocol> authorizationMetadataRequester(const std::string& domainURL) = 0;
    virtual std::shared_ptr<AuthorizationRequesterProtocol> authorizationRequester(const std::string& domainURL) = 0;
};

// The base URLs of the domain-lookup sign-in services: deployment settings.
struct SignInServiceSettings {
    std::string commercialSignInURL = "https://signin.orvane.com";
    std::string governmentSignInURL = "https://signin.orvanegov.com";
};

// Thread-safe: all methods (fixed at construction).
class LoginRequestersFactory final : public LoginRequestersFactoryProtocol {
public:
    using BackendMaker = std::function<std::shared_ptr<OVBackendService>(BackendConfigurationPtr)>;

    LoginRequestersFactory(std::string deviceId, HeaderMap headers, BackendMaker backendFactory,
                           SignInServiceSettings settings = {});
    // Backends from the backend factory with the given middleware and no logger of their own;
    // additionalTrustedCertificates: a PEM file trusted besides the system's (tests of TLS).
    static std::shared_ptr<LoginRequestersFactory> factory(std::string deviceId, HeaderMap headers,
                                                           std::vector<BackendMiddlewarePtr> middleware,
                                                           SignInServiceSettings settings = {},
                                                           std::string additionalTrustedCertificates = {});

    const std::string& deviceId() const override { return m_deviceId; }
    std::shared_ptr<DomainsRequesterProtocol> domainsRequester() override;
    std::shared_ptr<AuthorizationMetadataRequesterProtocol> authorizationMetadataRequester(const std::string& domainURL) override;
    std::shared_ptr<AuthorizationRequesterProtocol> authorizationRequester(const std::string& domainURL) override;

    // The base URL of a domain's backends: the address unchanged when it has a scheme, else "https://"
    // before it. "http://" is kept only for loopback hosts (local test services); any other host is
    // signed in over https, so credentials never travel in the clear.
    static std::string baseURL(const std::string& domainURL);
    // The configuration of every backend made here.
    BackendConfigurationPtr configuration(std::string baseURL, std::set<int> acceptableStatusCodes) const;

private:
    // Set once in the constructor.
    const std::string m_deviceId;
    const BackendMaker m_backendFactory;
    const HeaderMap m_headers;
    const SignInServiceSettings m_settings;
};
