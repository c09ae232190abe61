// Re-authentication of a stored drive.
#include "Components/DriveOperationCoordinators/DKDriveReauthenticator.h"

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Services/DrivesService/DKDrivesService.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}  // namespace

std::shared_ptr<DKDriveReauthenticator> DKDriveReauthenticator::create(std::shared_ptr<DKDrivesService> drivesService,
                                                                       std::shared_ptr<DKDriveConnector> driveConnector)
{
    return std::shared_ptr<DKDriveReauthenticator>(new DKDriveReauthenticator(std::move(drivesService), std::move(driveConnector)));
}

DKDriveReauthenticator::DKDriveReauthenticator(std::shared_ptr<DKDrivesService> drivesService,
                                               std::shared_ptr<DKDriveConnector> driveConnector)
    : m_drivesService(std::move(drivesService)), m_driveConnector(std::move(driveConnector))
{
}

std::shared_ptr<Drive> DKDriveReauthenticator::driveFromLoginContext(const LoginContext& context) const
{
    auto stored = m_drivesService->loadedDrive(context.identifier());
    if (!stored)
        return nullptr;
    auto payload = context.authPayload();
    auto domain = context.domain();
    std::string domainURL = context.inputDomainUrl().value_or(domain ? domain->url : stored->domainURLString);
    return Drive::make(stored->driveName, stored->driveID(), stored->mountPoint, stored->offlinePath,
                       context.usernameString().value_or(""), domainURL,
                       payload && payload->host ? *payload->host : stored->actualDomainURLString,
                       payload && payload->deviceId ? *payload->deviceId : stored->deviceID, stored->cloudStartPath,
                       payload && payload->userId ? payload->userId : stored->userId);
}

Token DKDriveReauthenticator::updatedTokenWithLoginContext(const LoginContext& context, const Drive& drive) const
{
    auto payload = context.authPayload().value_or(AuthPayload{});
    auto domain = context.domain();
    return Token{drive.driveUUID, payload.accessToken.value_or(""), context.inputDomainUrl().value_or(domain ? domain->url : ""),
                 payload.refreshToken.value_or(""), payload.userId, payload.workgroupId.value_or("")};
}

void DKDriveReauthenticator::reauthenticateWithLoginContext(const LoginContextPtr& context, Completion completion)
{
    auto drive = driveFromLoginContext(*context);
    if (!drive) {
        auto domain = context->domain();
        logger()->error("Unable to find suitable drive for reauthentication",
                        {{"username", context->usernameString().value_or("")}, {"domain", domain ? domain->subdomainOnly() : ""}});
        completion(false, std::nullopt);
        return;
    }
    auto token = std::make_shared<Token>(updatedTokenWithLoginContext(*context, *drive));
    auto connector = m_driveConnector;
    m_drivesService->saveDrive(
        drive, token,
        [connector, drive, completion] {
            logger()->info("Drive reauthenticated successfully", {});
            connector->connect(drive, [drive, completion](bool success, std::shared_ptr<Drive> connected, std::optional<Error> error) {
                auto reported = connected ? connected : drive;
                if (success)
                    logger()->info("Reauthenticating drive - Drive connected", {{"driveName", reported->driveName}, {"driveId", reported->driveUUID}});
                else
                    logger()->error("Reauthenticating drive - Drive not connected", {{"driveName", reported->driveName},
                                                                                     {"error", error ? error->message : ""},
                                                                                     {"driveId", reported->driveUUID}});
                completion(success, reported->mountPoint);
            });
        },
        [drive, completion](const Error& error) {
            logger()->info("Error reauthenticating drive", {{"driveName", drive->driveName}, {"error", error.message}, {"driveId", drive->driveUUID}});
            completion(false, drive->mountPoint);
        });
}
