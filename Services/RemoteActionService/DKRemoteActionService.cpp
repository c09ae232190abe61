#include "Services/RemoteActionService/DKRemoteActionService.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Requests/DeviceRequests.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/RemoteActionService/DKRemoteActionOrigin.h"
#include "Services/RemoteActionService/DKRemoteActionPayload.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}

std::shared_ptr<DKRemoteActionService> DKRemoteActionService::create(Collaborators collaborators)
{
    return std::make_shared<DKRemoteActionService>(std::move(collaborators));
}

DKRemoteActionService::DKRemoteActionService(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

DKRemoteActionService::~DKRemoteActionService()
{
    (void)stop();
}

Status DKRemoteActionService::start()
{
    {
        MutexLock lock(m_mutex);
        if (m_timer)
            return makeUnexpected(Error::make(kErrorDomain, -1, "Remote action service already started"));
        std::weak_ptr<DKRemoteActionService> weakSelf = weak_from_this();
        auto interval = std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_collaborators.pollingInterval);
        m_timer = DispatchTimer::create(m_collaborators.timerQueue ? m_collaborators.timerQueue : DispatchQueue::main(),
                                        interval, DispatchTimer::Repeat::repeating, [weakSelf] {
                                            if (auto self = weakSelf.lock())
                                                self->checkRemoteActions();
                                        });
    }
    executeStoredActions();
    checkRemoteActions();
    MutexLock lock(m_mutex);
    if (m_timer)
        m_timer->resume();
    return {};
}

Status DKRemoteActionService::stop()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_timer);
    }
    if (timer)
        timer->cancel();
    return {};
}

int DKRemoteActionService::status() const
{
    MutexLock lock(m_mutex);
    return m_timer && !m_timer->isCancelled() ? 0 : 1;
}

void DKRemoteActionService::checkRemoteActions()
{
    std::weak_ptr<DKRemoteActionService> weakSelf = weak_from_this();
    DispatchQueue::global()->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->checkRemoteActionsForDrives();
    });
}

void DKRemoteActionService::checkRemoteActionsForDrives()
{
    auto drives = m_collaborators.drives->loadedDrives();
    if (drives.empty()) {
        logger()->info("There are no configured drives to load remote actions.");
        return;
    }
    for (const auto& drive : drives)
        checkRemoteActionsForDrive(drive);
}

std::shared_ptr<OVBackendService> DKRemoteActionService::listBackend(const Drive& drive)
{
    auto backend = m_collaborators.backends->backendForDrive(drive);
    if (!backend) {
        logger()->error("Cannot get proper backend for drive.", {{"driveId", drive.driveID()}});
        return nullptr;
    }
    if (auto origin = DKRemoteActionOrigin::checkBackend(drive, *backend); !origin) {
        logger()->error("Remote actions service: backend refused", {{"driveId", drive.driveID()},
                                                                    {"error", origin.error().message}});
        return nullptr;
    }
    return backend;
}

void DKRemoteActionService::checkRemoteActionsForDrive(const std::shared_ptr<Drive>& drive)
{
    if (!drive) {
        logger()->error("Cannot check remote actions for empty drive.");
        return;
    }
    if (m_collaborators.hasConnectionForDriveId && !m_collaborators.hasConnectionForDriveId(drive->driveID())) {
        logger()->debug("Skipping remote actions checking due to lack of connection", {{"drive", drive->driveName}});
        return;
    }
    if (drive->deviceID.empty()) {
        // No device registered for the drive: there is no list to ask for.
        logger()->warning("Skipping remote actions checking of a drive without device id", {{"drive", drive->driveName}});
        return;
    }
    logger()->debug("Loading remote actions for drive", {{"drive", drive->driveName}});
    auto backend = listBackend(*drive);
    if (!backend)
        return;
    std::weak_ptr<DKRemoteActionService> weakSelf = weak_from_this();
    backend->metadata(
        std::make_shared<GetRemoteActionsRequest>(drive->deviceID),
        [weakSelf, drive](Bytes body, ResponsePtr) {
            if (auto self = weakSelf.lock())
                self->processPayload(body, drive);
        },
        [](BackendError error, ResponsePtr) {
            logger()->warning("There was an issue while getting remote actions", {{"error", error.description()}});
        });
}

std::vector<std::shared_ptr<DKRemoteAction>> DKRemoteActionService::sortedByUrgency(
    std::vector<std::shared_ptr<DKRemoteAction>> actions)
{
    std::stable_sort(actions.begin(), actions.end(),
                     [](const auto& left, const auto& right) { return left->details().urgent && !right->details().urgent; });
    return actions;
}

void DKRemoteActionService::processPayload(const std::string& body, const std::shared_ptr<Drive>& drive)
{
    auto reply = DKRemoteActionPayload::parseReply(body);
    if (!reply) {
        logger()->error("Remote actions service: refused reply", {{"reason", reply.error().message}});
        return;
    }
    logger()->debug("Received remote action data", *reply);
    logger()->debug("Remote actions service: processing payload", {{"payload", *reply}});
    if (!reply->contains("payload"))
        return;
    auto entries = DKRemoteActionPayload::entriesOfReply(*reply);
    if (!entries) {
        logger()->error("Remote actions service: refused reply", {{"reason", entries.error().message}});
        return;
    }
    if (entries->empty()) {
        logger()->debug("Remote actions service: empty payload data", {{"payload", *reply}});
        return;
    }
    logger()->debug("Remote actions service: processing payload", {{"payload", (*reply)["payload"]}});
    std::vector<std::shared_ptr<DKRemoteAction>> actions;
    for (const auto& entry : *entries)
        if (auto action = m_collaborators.factory->actionFromPayloadData(entry, drive))
            actions.push_back(std::move(action));
    actions = sortedByUrgency(std::move(actions));
    executeStoredActions();
    for (const auto& action : actions) {
        if (!action->storeable()) {
            executeAction(action, drive);
            continue;
        }
        if (m_collaborators.storage->storeAction(action))
            executeAction(action, nullptr);
    }
}

void DKRemoteActionService::executeStoredActions()
{
    m_collaborators.storage->loadStoredActions();
    for (const auto& action : sortedByUrgency(m_collaborators.storage->storedActions()))
        executeAction(action, nullptr);
}

void DKRemoteActionService::executeAction(const std::shared_ptr<DKRemoteAction>& action, const std::shared_ptr<Drive>& drive)
{
    auto storage = m_collaborators.storage;
    m_collaborators.executor->executeAction(
        action, drive,
        [action, storage] {
            logger()->debug("Remote Action executed successfully",
                            {{"action", action->actionName()}, {"actionId", action->actionId()}});
            storage->removeAction(action);
        },
        [action, storage](const Error& error) {
            logger()->error("Remote Action executed failed", {{"error", error.message}});
            // A refusal because it is running already: the running one still needs its stored entry.
            if (error.domain == DKRemoteActionExecutor::kErrorDomain && error.code == DKRemoteActionExecutor::kAlreadyStartedCode)
                return;
            action->executionFailure();
            storage->removeAction(action);
        });
}

void DKRemoteActionService::fetchRemoteActionsForDriveID(const std::string& driveId, DetailsCompletion completion)
{
    std::weak_ptr<DKRemoteActionService> weakSelf = weak_from_this();
    DispatchQueue::global()->async([weakSelf, driveId, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        if (!self) {
            completion(std::nullopt, Error::make(kErrorDomain, -1, "Remote action service ended"));
            return;
        }
        std::shared_ptr<Drive> drive;
        for (const auto& loaded : self->m_collaborators.drives->loadedDrives())
            if (loaded->driveID() == driveId)
                drive = loaded;
        if (!drive) {
            // Nothing to answer for: a drive the application does not run is not signed in again either.
            logger()->warning("Remote actions service: no loaded drive to fetch the actions of", {{"driveId", driveId}});
            return;
        }
        if (drive->deviceID.empty()) {
            completion(std::nullopt, Error::make(kErrorDomain, -1, "Drive without device id", {{"driveId", driveId}}));
            return;
        }
        auto backend = self->listBackend(*drive);
        if (!backend)
            return;  // logged there; nobody can be told what the drive's actions are
        backend->metadata(
            std::make_shared<GetRemoteActionsRequest>(drive->deviceID),
            [completion](Bytes body, ResponsePtr) {
                auto reply = DKRemoteActionPayload::parseReply(body);
                auto entries = reply ? DKRemoteActionPayload::entriesOfReply(*reply)
                                     : Expected<std::vector<nlohmann::json>>(makeUnexpected(reply.error()));
                if (!entries) {
                    logger()->error("Remote actions service: refused reply", {{"reason", entries.error().message}});
                    completion(std::nullopt, entries.error());
                    return;
                }
                std::vector<DKRemoteActionDetails> details;
                for (const auto& entry : *entries)
                    details.push_back(DKRemoteActionDetails::fromPayload(entry));
                completion(std::move(details), std::nullopt);
            },
            [completion](BackendError error, ResponsePtr) { completion(std::nullopt, error.toError()); });
    });
}
