// Builds the application's sign-in: the login requesters over the product headers and the standard
// middleware chain, the drive creator and re-authenticator over the drives service and the connector, and
// the sessions supervisor that runs every login, with a login window per window login when a display is
// there (without one, logins that need a window do nothing; command-line logins run in full).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class DKDriveConnector;
class DKDrivesService;
class LoginSessionsSupervisor;
class OVLaunchContext;
class OVProxyProvider;
class OrvaneDriveWorkingDirectory;

// Stateless.
struct AppSignInFactory {
    // A PEM file of certificates trusted besides the system's, for a service that runs with its own
    // certificate authority (a test or demonstration service on this machine). It adds trust; it never
    // turns a certificate check off.
    static constexpr const char* kTrustedCertificatesVariable = DKBackendProvider::kTrustedCertificatesVariable;

    // Value type: what the sign-in is built from. Every pointer is required.
    struct Parts {
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;
        std::shared_ptr<OVProxyProvider> proxyProvider;  // the user preferences
        std::shared_ptr<OVLaunchContext> launchContext;
        std::string clientId;                            // the device id of the sign-in requests
        std::filesystem::path trustedCertificates;       // empty: the system's certificates only
    };

    // Main queue: the supervisor observes the single-sign-on channel from there. Null when the
    // single-sign-on channel cannot be opened (logged).
    static std::shared_ptr<LoginSessionsSupervisor> loginSessionsSupervisor(const Parts& parts);

    // "User-Agent", "X-Orvane-Action-Source" = "OVD" and "Orvane-Client-Id".
    static HeaderMap productHeaders(const std::string& clientId);
    // The file named by kTrustedCertificatesVariable when it is an absolute path to a regular file, else
    // empty (a value that is not is logged and ignored).
    static std::filesystem::path trustedCertificatesFromEnvironment();
};
