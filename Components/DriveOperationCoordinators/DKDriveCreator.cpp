// Drive creation from a completed login.
#include "Components/DriveOperationCoordinators/DKDriveCreator.h"

#include <atomic>

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelProvider.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

std::string idOf(const std::shared_ptr<Drive>& drive) { return drive ? drive->driveUUID : std::string(); }
std::string nameOf(const std::shared_ptr<Drive>& drive) { return drive ? drive->driveName : std::string(); }
}  // namespace

std::shared_ptr<DKDriveCreator> DKDriveCreator::create(Collaborators collaborators)
{
    return std::shared_ptr<DKDriveCreator>(new DKDriveCreator(std::move(collaborators)));
}

DKDriveCreator::DKDriveCreator(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

std::optional<std::string> DKDriveCreator::labelFromSubdomain(const std::optional<std::string>& subdomain,
                                                              const std::optional<std::string>& preferredLabel) const
{
    return m_collaborators.driveLabelProvider->labelWithSubdomain(subdomain, preferredLabel);
}

std::shared_ptr<Drive> DKDriveCreator::existingDriveWithLoginContext(const LoginContext& context) const
{
    auto username = context.usernameString();
    if (!username)
        return nullptr;
    auto domain = context.domain();
    auto input = context.inputDomainUrl();
    for (const auto& [uuid, drive] : m_collaborators.drivesService->loadedDrives()) {
        if (drive->username != *username)
            continue;
        if ((domain && (drive->actualDomainURLString == domain->url || drive->domainURLString == domain->url)) ||
            (input && (drive->actualDomainURLString == *input || drive->domainURLString == *input)))
            return drive;
    }
    return nullptr;
}

bool DKDriveCreator::shouldAuthenticateWithLoginContext(const LoginContext& context) const
{
    return existingDriveWithLoginContext(context) == nullptr;
}

std::shared_ptr<Drive> DKDriveCreator::driveWithLoginContext(const LoginContext& context) const
{
    auto existing = existingDriveWithLoginContext(context);
    auto payload = context.authPayload();
    std::optional<std::string> subdomain;
    if (payload && payload->domain)
        subdomain = payload->domain;
    else if (existing)
        subdomain = existing->actualDomain();
    auto label = labelFromSubdomain(subdomain, context.driveLabel());
    if (!label)
        return nullptr;
    // The provider answers one plain component; the mount point is refused otherwise.
    auto mountPoint = m_collaborators.mountPoint->mountPointForLabel(*label);
    if (!mountPoint)
        return nullptr;
    std::string offlinePath;
    if (m_collaborators.offlinePath)
        offlinePath = m_collaborators.offlinePath(context.driveLabel().value_or(""), context.identifier()).value_or("");
    auto domain = context.domain();
    std::string domainURL = context.inputDomainUrl().value_or(domain ? domain->url : (existing ? existing->domainURLString : ""));
    auto pick = [&](const std::optional<std::string>& fromPayload, std::string Drive::*field) {
        if (fromPayload)
            return *fromPayload;
        return existing ? (*existing).*field : std::string();
    };
    std::optional<std::uint64_t> userId;
    if (payload && payload->userId)
        userId = payload->userId;
    else if (existing)
        userId = existing->userId;
    return Drive::make(*label, context.identifier(), mountPoint->string(), offlinePath,
                       pick(payload ? payload->username : std::nullopt, &Drive::username), domainURL,
                       pick(payload ? payload->host : std::nullopt, &Drive::actualDomainURLString),
                       pick(payload ? payload->deviceId : std::nullopt, &Drive::deviceID),
                       context.cloudStartPath().value_or(""), userId);
}

std::optional<Token> DKDriveCreator::tokenWithLoginContext(const LoginContext& context, const Drive& drive) const
{
    auto domain = context.domain();
    std::string tokenDomain = context.inputDomainUrl().value_or(domain ? domain->url : "");
    if (auto payload = context.authPayload()) {
        return Token{drive.driveUUID, payload->accessToken.value_or(""), tokenDomain, payload->refreshToken.value_or(""),
                     payload->userId, payload->workgroupId.value_or("")};
    }
    auto existing = existingDriveWithLoginContext(context);
    if (!existing) {
        logger()->error("Unable to create token - incomplete data", {});
        return std::nullopt;
    }
    auto token = m_collaborators.drivesService->readTokenForDrive(*existing);
    if (!token) {
        logger()->error("Unable to fetch existing token while adding new drive",
                        {{"drive", drive.driveID()}, {"error", token.error().message}});
        return std::nullopt;
    }
    // Drives of one user on one domain share one token pair.
    return Token{drive.driveUUID, token->accessToken, tokenDomain, token->refreshToken, token->userId, token->workgroupID};
}

void DKDriveCreator::validateCloudStartPathIfNeeded(const std::shared_ptr<Drive>& drive, const Token& token,
                                                    std::function<void(std::shared_ptr<Drive>)> completion) const
{
    if (drive->cloudStartPath.empty() || !m_collaborators.cloudPathValidator) {
        if (!drive->cloudStartPath.empty()) {
            auto copy = std::make_shared<Drive>(*drive);
            copy->cloudStartPath.clear();
            completion(copy);
            return;
        }
        completion(drive);
        return;
    }
    m_collaborators.cloudPathValidator->validateCloudPath(
        drive->cloudStartPath, *drive, token, ItemType::folder,
        [drive, completion](std::optional<std::string> path, std::optional<Error>) {
            // A wrong or unreachable start path never stops the creation: the drive starts at the root.
            auto copy = std::make_shared<Drive>(*drive);
            copy->cloudStartPath = path.value_or("");
            completion(copy);
        });
}

void DKDriveCreator::addDriveWithLoginContext(const LoginContextPtr& context, Completion completion)
{
    auto drive = driveWithLoginContext(*context);
    if (!drive) {
        logger()->error("Error adding drive", {{"driveName", context->driveLabel().value_or("")}, {"error", "no valid drive label"},
                                               {"driveId", context->identifier()}});
        completion(false, std::nullopt);
        return;
    }
    auto token = tokenWithLoginContext(*context, *drive);
    if (!token) {
        completion(false, drive->mountPoint);
        return;
    }
    auto self = shared_from_this();
    auto sharedToken = std::make_shared<Token>(*token);
    validateCloudStartPathIfNeeded(drive, *token, [self, sharedToken, completion](std::shared_ptr<Drive> drive) {
        self->m_collaborators.drivesService->saveDrive(
            drive, sharedToken,
            [self, drive, completion] {
                logger()->info("Drive added successfully", {});
                self->m_collaborators.driveConnector->connect(
                    drive, [completion, drive](bool success, std::shared_ptr<Drive> connected, std::optional<Error> error) {
                        auto reported = connected ? connected : drive;
                        if (success) {
                            logger()->info("Adding drive - Drive connected", {{"driveName", nameOf(reported)}, {"driveId", idOf(reported)}});
                        } else {
                            logger()->error("Adding drive - Drive not connected", {{"driveName", nameOf(reported)},
                                                                                   {"error", error ? error->message : ""},
                                                                                   {"driveId", idOf(reported)}});
                        }
                        completion(success, reported->mountPoint);
                    });
            },
            [drive, completion](const Error& error) {
                logger()->info("Error adding drive", {{"driveName", drive->driveName}, {"error", error.message}, {"driveId", drive->driveUUID}});
                completion(false, drive->mountPoint);
            });
    });
}

void DKDriveCreator::completePendingDriveWithLoginContext(const LoginContextPtr& context, Completion completion)
{
    auto& service = *m_collaborators.drivesService;
    service.removePendingDrive(context->identifier());
    auto username = context->usernameString();
    auto domain = context->domain();
    auto payload = context->authPayload();
    std::vector<LoginContextPtr> companions;
    for (const auto& [id, pending] : service.loadedPendingDrives()) {
        bool userMatches = !pending->inputUsername || pending->requiresSSO || pending->inputUsername == username;
        bool domainMatches = pending->inputDomainUrl &&
                             ((domain && *pending->inputDomainUrl == domain->url) ||
                              (payload && payload->host && *pending->inputDomainUrl == *payload->host));
        if (!userMatches || !domainMatches)
            continue;
        service.removePendingDrive(pending->driveID);
        companions.push_back(context->cloneWithIdentifier(pending->driveID, pending->driveName, pending->cloudStartPath));
    }
    logger()->info("Completing mass deployed drive", {{"driveName", context->driveLabel().value_or("")}, {"driveId", context->identifier()}});
    auto self = shared_from_this();
    addDriveWithLoginContext(context, [self, companions, completion](bool success, std::optional<std::string> mountPoint) {
        auto queue = self->m_collaborators.completionQueue;
        auto finish = [queue, completion, success, mountPoint] {
            if (queue)
                queue->async([completion, success, mountPoint] { completion(success, mountPoint); });
            else
                completion(success, mountPoint);
        };
        if (companions.empty()) {
            finish();
            return;
        }
        auto remaining = std::make_shared<std::atomic<std::size_t>>(companions.size());
        for (const auto& companion : companions) {
            logger()->info("Completing associated mass deployed drive",
                           {{"driveName", companion->driveLabel().value_or("")}, {"driveId", companion->identifier()}});
            self->addDriveWithLoginContext(companion, [remaining, finish](bool, std::optional<std::string>) {
                if (remaining->fetch_sub(1) == 1)
                    finish();
            });
        }
    });
}
