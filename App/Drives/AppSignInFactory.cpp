/*
 * Wires a complete sign-in out of the given parts and hands back one supervisor. The single
 * sign-on channel is opened first, and a failure there ends the work before anything else is
 * built. The same product headers then feed two network paths: the requesters, which carry the
 * login itself through the middleware chain, and a backend provider, which checks a new drive's
 * start path. The drive creator and the re-authenticator share one drives service and one
 * connector, so both kinds of login act on the same drives. Callbacks capture shared pointers
 * instead of the parts, so they can outlive the call.
 */
#include "App/Drives/AppSignInFactory.h"

#include <cstdlib>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveCreator.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"
#include "Components/DriveOperationCoordinators/DKDriveReauthenticator.h"
#include "Components/DriveOperationCoordinators/LoginDriveCreator.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/LaunchContextAdapter.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/CURLPreparingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "UI/Login/QtLoginWindowRendererFactory.h"

namespace {

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

// The chain every sign-in backend runs: request identification, networking log, cURL preparation, proxy.
std::vector<BackendMiddlewarePtr> signInMiddleware(const AppSignInFactory::Parts& parts)
{
    // Each call makes new middleware objects. The two loggers are chosen by file name, so the
    // networking log and the cURL log stay separate.
    auto& loggers = ZDLoggerFactory::sharedInstance();
    std::vector<BackendMiddlewarePtr> middleware;
    middleware.push_back(std::make_shared<RequestIdentificationBackendMiddleware>());
    middleware.push_back(std::make_shared<LoggingBackendMiddleware>(loggers.loggerWithLogFileName(DKBackendProvider::kNetworkingLogFileName)));
    middleware.push_back(std::make_shared<CURLPreparingBackendMiddleware>(loggers.loggerWithLogFileName(DKBackendProvider::kCurlLogFileName),
                                                                         std::make_shared<LaunchContextAdapter>(parts.launchContext)));
    middleware.push_back(std::make_shared<ProxyBackendMiddleware>(parts.proxyProvider));
    return middleware;
}

}  // namespace

HeaderMap AppSignInFactory::productHeaders(const std::string& clientId)
{
    // Only the last header depends on the argument: for the id "abc" it is "Orvane-Client-Id" =
    // "abc".
    return {{"User-Agent", HttpHeader().httpHeaderWithDSSupport(false)},
            {"X-Orvane-Action-Source", "OVD"},
            {"Orvane-Client-Id", clientId}};
}

std::filesystem::path AppSignInFactory::trustedCertificatesFromEnvironment()
{
    auto file = DKBackendProvider::trustedCertificatesFromEnvironment();
    // The provider has already judged the file; the variable is read again only to tell a rejected
    // value from a missing one. With the relative path "certs.pem" the file is empty but the value
    // is not, so the warning is logged and an empty path returned. An unset or empty variable logs
    // nothing.
    const char* value = std::getenv(kTrustedCertificatesVariable);
    if (file.empty() && value && *value)
        logger()->warning("Trusted certificates ignored: not an absolute path to a file", {{"path", std::string(value)}});
    else if (!file.empty())
        logger()->info("Trusting additional certificates", {{"path", file.string()}});
    // The path is not stored here. loginSessionsSupervisor reads it from its parts, so the caller
    // must put it there for it to take effect.
    return file;
}

std::shared_ptr<LoginSessionsSupervisor> AppSignInFactory::loginSessionsSupervisor(const Parts& parts)
{
    auto singleSignOn = SingleSignOnIPC::open();
    if (!singleSignOn) {
        logger()->error("Cannot open the single sign-on channel", {{"error", singleSignOn.error().message}});
        return nullptr;
    }
    auto headers = productHeaders(parts.clientId);
    auto requesters = LoginRequestersFactory::factory(parts.clientId, headers, signInMiddleware(parts), SignInServiceSettings{},
                                                      parts.trustedCertificates.string());

    // The start path of a new drive is checked with the new drive's token, before the drive is stored.
    DKBackendProvider::Dependencies dependencies;
    dependencies.launchContext = std::make_shared<LaunchContextAdapter>(parts.launchContext);
    dependencies.additionalTrustedCertificates = parts.trustedCertificates;
    auto backends = std::make_shared<DKBackendProvider>(headers, parts.proxyProvider, [] {}, std::move(dependencies));
    auto cloudPathValidator = std::make_shared<DKCloudPathValidator>(
        [backends](const Drive& drive, const Token& token) -> std::shared_ptr<OVBackendService> {
            // The token arrives by reference, so the backend gets its own copy and does not depend
            // on the caller's token staying alive. The captured provider lives as long as this
            // callback.
            return backends->backendForDrive(drive, std::make_shared<Token>(token));
        });

    // A local copy lets the label check below capture the service alone; capturing the parts by
    // reference would leave it dangling after this method returns.
    auto drivesService = parts.drivesService;
    DKDriveCreator::Collaborators creatorParts;
    creatorParts.drivesService = drivesService;
    creatorParts.driveConnector = parts.driveConnector;
    // The pointer is used without a null check, which relies on the rule that every pointer in the
    // parts is set.
    creatorParts.offlinePath = [workingDirectory = parts.workingDirectory](const std::string& label, const std::string& uuid) {
        return workingDirectory->syncFoldeDirectory(label, uuid);
    };
    creatorParts.driveLabelProvider = std::make_shared<DKDriveLabelProvider>(
        [drivesService](const std::string& label) { return drivesService->isLabelUnique(label); });
    creatorParts.cloudPathValidator = cloudPathValidator;
    creatorParts.mountPoint = std::make_shared<OVMountPoint>();
    creatorParts.completionQueue = DispatchQueue::main();
    auto creator = DKDriveCreator::create(std::move(creatorParts));
    auto reauthenticator = DKDriveReauthenticator::create(drivesService, parts.driveConnector);

    // Window logins get a login window each; without a display they do nothing.
    return LoginSessionsSupervisor::create(QtLoginWindowRendererFactory::createIfAvailable(),
                                           std::make_shared<LoginDriveCreator>(creator),
                                           std::make_shared<LoginDriveReauthenticator>(reauthenticator), requesters,
                                           std::move(*singleSignOn));
}
