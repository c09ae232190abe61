#include "Services/RemoteActionService/Action/DKRemoteActionFactory.h"

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Services/RemoteActionService/Action/Steps/DKRemoteActionConfirmationStep.h"
#include "Services/RemoteActionService/Action/Steps/DKRemoteActionNetworkDiagnosticsStep.h"
#include "Services/RemoteActionService/Action/Steps/DKRemoteActionSendLogsStep.h"
#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionCancelAllUploadsStep.h"
#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionRemoveDriveActionStep.h"
#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionStopSyncServiceStep.h"
#include "Services/RemoteActionService/Action/Steps/Wipe/DKRemoteActionUnmountDriveStep.h"
#include "Services/RemoteActionService/DKRemoteActionOrigin.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

bool hasWorkgroupID(const std::optional<Token>& token)
{
    return token && !token->workgroupID.empty();
}

// The drive's domain name for a wipe without workgroup id: its actual domain, else its domain.
std::string domainNameOf(const Drive& drive)
{
    return drive.actualDomainURLString.empty() ? drive.domain() : drive.actualDomain();
}
}  // namespace

std::shared_ptr<DKRemoteActionFactory> DKRemoteActionFactory::create(Collaborators collaborators)
{
    auto notifier = collaborators.notifier;
    auto factory = std::make_shared<DKRemoteActionFactory>(std::move(collaborators));
    if (notifier)
        notifier->registerObserver(factory);
    return factory;
}

DKRemoteActionFactory::DKRemoteActionFactory(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void DKRemoteActionFactory::cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier)
{
    MutexLock lock(m_notifierMutex);
    m_notifier = notifier;
}

bool DKRemoteActionFactory::hasReceivedAction(const std::string& actionId) const
{
    MutexLock lock(m_receivedMutex);
    return m_receivedActions.contains(actionId);
}

std::shared_ptr<OVBackendService> DKRemoteActionFactory::checkedBackend(const Drive& drive,
                                                                       std::shared_ptr<OVBackendService> backend)
{
    if (!backend)
        return nullptr;
    if (auto origin = DKRemoteActionOrigin::checkBackend(drive, *backend); !origin) {
        logger()->error("Remote action - backend refused", {{"driveID", drive.driveID()}, {"error", origin.error().message}});
        return nullptr;
    }
    return backend;
}

bool DKRemoteActionFactory::wipeMatchesDrive(const DKRemoteActionDetails& details, const Drive& drive)
{
    if (!drive.userId || !details.uid || static_cast<std::int64_t>(*drive.userId) != *details.uid)
        return false;
    if (!details.deviceId || drive.deviceID != *details.deviceId)
        return false;
    std::optional<Token> token;
    if (auto read = m_collaborators.drives->readTokenForDrive(drive))
        token = *read;
    if (hasWorkgroupID(token))
        return details.workgroupId && token->workgroupID == *details.workgroupId;
    return details.actionWorkgroupName && domainNameOf(drive) == *details.actionWorkgroupName;
}

std::shared_ptr<DKRemoteAction> DKRemoteActionFactory::actionFromPayloadData(const nlohmann::json& entry,
                                                                             const std::shared_ptr<Drive>& drive)
{
    auto details = DKRemoteActionDetails::fromPayload(entry);
    if (!drive)
        return nullptr;
    std::string actionId = details.actionId.value_or("");
    std::string name = details.actionName.value_or("");
    if (name == "pullClientLogs")
        return logPullActionForDrive(drive, actionId, details);
    if (name == "uploadNetworkStats")
        return networkDiagnosticsActionForDrive(drive, actionId, details);
    if (name != "remotewipe") {
        logger()->error("Unknown remote action", {{"payload", entry}});
        return nullptr;
    }
    if (hasReceivedAction(actionId)) {
        logger()->error("Action was already executed.", {{"actionId", actionId}, {"payload", entry}});
        return nullptr;
    }
    if (!wipeMatchesDrive(details, *drive))
        return nullptr;
    auto action = remoteWipeActionForDrive(drive, actionId, details);
    // Recorded only once built: a wipe refused for a missing backend or token is tried again next time.
    if (action) {
        MutexLock lock(m_receivedMutex);
        m_receivedActions.insert(actionId);
    }
    return action;
}

void DKRemoteActionFactory::appendWipeSteps(DKRemoteAction::Steps& steps, const std::shared_ptr<Drive>& drive)
{
    steps.push_back(std::make_shared<DKRemoteActionCancelAllUploadsStep>());
    steps.push_back(DKRemoteActionStopSyncServiceStep::stepWithDesktopSyncManager(m_collaborators.syncEngine, drive));
    steps.push_back(DKRemoteActionUnmountDriveStep::stepWithDriveConnector(m_collaborators.driveOperations, drive));
    steps.push_back(std::make_shared<DKRemoteActionRemoveDriveActionStep>(m_collaborators.syncEngine,
                                                                          m_collaborators.driveOperations, drive, true));
}

std::shared_ptr<DKRemoteAction> DKRemoteActionFactory::remoteWipeActionForDrive(const std::shared_ptr<Drive>& drive,
                                                                                const std::string& actionId,
                                                                                const DKRemoteActionDetails& details)
{
    auto backend = checkedBackend(*drive, m_collaborators.backends->backendForDrive(*drive));
    if (!backend)
        return nullptr;
    auto token = m_collaborators.drives->readTokenForDrive(*drive);
    if (!token) {
        logger()->error("Remote wipe - Could not read token for drive",
                        {{"driveID", drive->driveID()}, {"error", token.error().message}});
        return nullptr;
    }
    auto confirmation = [&](RemoteActionStatus status) {
        return DKRemoteActionConfirmationStep::stepWithBackend(
            backend, std::make_shared<ConfirmRemoteWipeAction>(drive->deviceID, actionId, status), true);
    };
    DKRemoteAction::Steps steps;
    steps.push_back(confirmation(RemoteActionStatus::acknowledged));
    appendWipeSteps(steps, drive);
    for (const auto& associated : associatedDrivesForDrive(*drive)) {
        auto associatedToken = m_collaborators.drives->readTokenForDrive(*associated);
        if (!associatedToken) {
            logger()->error("Remote wipe - Could not read token for associated drive",
                            {{"driveID", associated->driveID()}, {"error", associatedToken.error().message}});
            continue;
        }
        appendWipeSteps(steps, associated);
    }
    steps.push_back(confirmation(RemoteActionStatus::success));
    DKRemoteAction::Steps failureSteps{confirmation(RemoteActionStatus::failure)};
    return DKRemoteAction::actionWithActionId(actionId, details, true, std::move(steps), std::move(failureSteps));
}

std::shared_ptr<DKRemoteAction> DKRemoteActionFactory::logPullActionForDrive(const std::shared_ptr<Drive>& drive,
                                                                             const std::string& actionId,
                                                                             const DKRemoteActionDetails& details)
{
    auto backend = checkedBackend(*drive, m_collaborators.backends->syncBackendForDrive(*drive));
    if (!backend)
        return nullptr;
    std::shared_ptr<OVSupportLogsProviderProtocol> provider;
    if (m_collaborators.supportLogsProviderBuilder)
        provider = m_collaborators.supportLogsProviderBuilder(drive);
    DKRemoteAction::Steps steps;
    steps.push_back(std::make_shared<DKRemoteActionSendLogsStep>(provider, m_collaborators.syncEngine));
    steps.push_back(DKRemoteActionConfirmationStep::stepWithBackend(
        backend, std::make_shared<ConfirmLogPullActionRequest>(actionId), false));
    return DKRemoteAction::actionWithActionId(actionId, details, false, std::move(steps), {});
}

std::shared_ptr<DKRemoteAction> DKRemoteActionFactory::networkDiagnosticsActionForDrive(
    const std::shared_ptr<Drive>& drive, const std::string& actionId, const DKRemoteActionDetails& details)
{
    auto backend = checkedBackend(*drive, m_collaborators.backends->backendForDrive(*drive));
    if (!backend)
        return nullptr;
    DKDesktopSyncNetworkDiagnosticsParameters parameters;
    std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> notifier;
    {
        MutexLock lock(m_notifierMutex);
        notifier = m_notifier.lock();
    }
    if (notifier) {
        parameters.connectivityCheckTroubleshootApiEndpoint =
            notifier->connectivityCheckTroubleshootApiEndpointForDrive(*drive).value_or("");
        parameters.connectivityCheckTroubleshootIP = notifier->connectivityCheckTroubleshootIPForDrive(*drive).value_or("");
        parameters.connectivityCheckTroubleshootPublicDomain =
            notifier->connectivityCheckTroubleshootPublicDomainForDrive(*drive).value_or("");
    }
    DKRemoteAction::Steps steps;
    steps.push_back(DKRemoteActionNetworkDiagnosticsStep::stepWithDesktopSyncManager(m_collaborators.syncEngine, drive,
                                                                                     actionId, parameters));
    steps.push_back(DKRemoteActionConfirmationStep::stepWithBackend(
        backend, std::make_shared<ConfirmNetworkDiagnosticsAction>(drive->deviceID, actionId, RemoteActionStatus::acknowledged),
        true));
    return DKRemoteAction::actionWithActionId(actionId, details, false, std::move(steps), {});
}

std::vector<std::shared_ptr<Drive>> DKRemoteActionFactory::associatedDrivesForDrive(const Drive& drive)
{
    std::vector<std::shared_ptr<Drive>> associated;
    for (const auto& other : m_collaborators.drives->loadedDrives())
        if (other->driveUUID != drive.driveUUID && other->domainURLString == drive.domainURLString &&
            other->userId == drive.userId)
            associated.push_back(other);
    return associated;
}

std::shared_ptr<Drive> DKRemoteActionFactory::driveFromPayload(const nlohmann::json& entry)
{
    auto details = DKRemoteActionDetails::fromPayload(entry);
    nlohmann::json parameters{{"DeviceID", details.deviceId.value_or("")},
                              {"UserID", details.uid ? std::to_string(*details.uid) : std::string()},
                              {"WorkgroupID", details.workgroupId.value_or("")}};
    for (const auto& drive : m_collaborators.drives->loadedDrives()) {
        auto token = m_collaborators.drives->readTokenForDrive(*drive);
        if (!token) {
            // One unreadable token does not hide the drives after it.
            logger()->error("Could not load token while searching for drive",
                            {{"driveID", drive->driveID()}, {"error", token.error().message}});
            continue;
        }
        bool sameDevice = details.deviceId && drive->deviceID == *details.deviceId;
        bool sameUser = details.uid && drive->userId && static_cast<std::int64_t>(*drive->userId) == *details.uid;
        if (!token->workgroupID.empty()) {
            if (sameDevice && sameUser && details.workgroupId && token->workgroupID == *details.workgroupId)
                return drive;
            continue;
        }
        logger()->warning("WorkgroupID empty searching drive based on user name and workgroup name", parameters);
        if (sameDevice && sameUser && details.actionWorkgroupName && domainNameOf(*drive) == *details.actionWorkgroupName)
            return drive;
        logger()->warning("Skipping drive for remote action", parameters);
    }
    logger()->error("Cannot find drive for payload", {{"payload", entry}});
    return nullptr;
}
