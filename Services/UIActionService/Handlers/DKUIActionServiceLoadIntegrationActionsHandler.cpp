/*
 * Answers the menu's question which partner actions fit the selected items. The handler resolves
 * the drive, asks the service for the matching integrations, fetches the lock of a single selected
 * file when co-editing is on offer, and turns both into sorted JSON entries. The lock arrives
 * through a callback, which is bridged to this synchronous call by a promise and a bounded wait.
 */
#include "Services/UIActionService/Handlers/DKUIActionServiceLoadIntegrationActionsHandler.h"

#include <algorithm>
#include <future>

#include "Common/IPCNames/OVUiActionEvent.h"
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "Services/UIActionService/DKUIActionService.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"

namespace {

const char* actionTypeText(partnerkit::IntegrationType type)
{
    switch (type) {
    case partnerkit::IntegrationType::open:
        return "open";
    case partnerkit::IntegrationType::share:
        return "share";
    case partnerkit::IntegrationType::other:
        // Leaves the switch so that this type shares the "unknown" answer with values outside the
        // enumeration.
        break;
    }
    return "unknown";
}

}  // namespace

DKUIActionServiceLoadIntegrationActionsHandler::DKUIActionServiceLoadIntegrationActionsHandler(
    std::weak_ptr<DKUIActionService> uiActionService, std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher)
    : m_uiActionService(std::move(uiActionService)), m_lockStatusFetcher(std::move(lockStatusFetcher))
{
}

bool DKUIActionServiceLoadIntegrationActionsHandler::canHandleEventWithName(const std::string& name)
{
    return name == OVUiActionEvent::loadIntegrationActions;
}

std::optional<nlohmann::json> DKUIActionServiceLoadIntegrationActionsHandler::handleEventWithName(
    const std::string&, const nlohmann::json& params, std::optional<Error>*)
{
    auto service = m_uiActionService.lock();
    if (!service)
        return std::nullopt;
    auto drive = service->mountedDriveForDriveId(DKUIActionCallParameters::text(params, "driveId").value_or(""));
    if (!drive)
        return std::nullopt;
    // Missing paths or integrations become empty lists, so a mounted drive gets a reply with an
    // empty array rather than none.
    auto paths = DKUIActionCallParameters::texts(params, "selectedItems").value_or(std::vector<std::string>{});
    auto integrations = service->integrationsForDrive(*drive, paths).value_or(std::vector<partnerkit::Integration>{});
    std::optional<OVRemoteFileLock> lock;
    bool coEdits = std::any_of(integrations.begin(), integrations.end(), [](const auto& integration) { return integration.collaboration(); });
    // The lock matters only to co-editing entries and belongs to one file, so the blocking fetch
    // is skipped otherwise. With two files selected no lock is looked up and each entry is
    // enabled.
    if (coEdits && paths.size() == 1)
        lock = fetchLock(*service, *drive, paths.front());
    return nlohmann::json{{"partnerIntegrationActions", entries(std::move(integrations), lock)}};
}

// Blocks the calling queue until the fetcher answers or kLockTimeout passes. Without an answer the
// result is none, which the entries treat as unlocked.
std::optional<OVRemoteFileLock> DKUIActionServiceLoadIntegrationActionsHandler::fetchLock(DKUIActionService& service,
                                                                                          const Drive& drive, const std::string& path)
{
    if (!m_lockStatusFetcher)
        return std::nullopt;
    using Answer = std::pair<std::optional<OVRemoteFileLock>, std::optional<Error>>;
    // The callback shares ownership of the promise because a late answer may come after the wait
    // was given up and this method has returned.
    auto promise = std::make_shared<std::promise<Answer>>();
    // Setting a promise twice throws, so a repeated callback is dropped here and the first answer
    // stands.
    auto once = std::make_shared<std::once_flag>();
    auto future = promise->get_future();
    m_lockStatusFetcher->fetchFileLockFor(drive, path, [promise, once](std::optional<OVRemoteFileLock> lock, std::optional<Error> error) {
        std::call_once(*once, [&] { promise->set_value({std::move(lock), std::move(error)}); });
    });
    if (!service.waitForAnswer(future, std::chrono::duration_cast<std::chrono::milliseconds>(kLockTimeout))) {
        service.logger()->debug("Unable to fetch lock status", {{"path", path}, {"error", "no answer in time"}});
        return std::nullopt;
    }
    auto [lock, error] = future.get();
    // An error is only logged; a lock delivered along with it is still used.
    if (error)
        service.logger()->debug("Unable to fetch lock status", {{"path", path}, {"error", error->message}});
    return lock;
}

// The integrations are taken by value because they are sorted in place.
nlohmann::json DKUIActionServiceLoadIntegrationActionsHandler::entries(std::vector<partnerkit::Integration> integrations,
                                                                       const std::optional<OVRemoteFileLock>& lock)
{
    std::stable_sort(integrations.begin(), integrations.end(), [](const auto& left, const auto& right) {
        return left.collaborationPriority() > right.collaborationPriority();
    });
    std::vector<nlohmann::json> entries;
    for (const auto& integration : integrations) {
        nlohmann::json entry;
        entry["appId"] = integration.appId();
        entry["entryActionId"] = integration.entryActionId();
        // The co-editing label needs an editor name to fill in; a co-editing integration without
        // one keeps its own text.
        entry["text"] = integration.collaboration() && integration.editorName()
                            ? CollaborationStrings::coEditInApp(*integration.editorName())
                            : integration.text();
        entry["iconURL"] = integration.iconURL().value_or("");
        entry["tooltip"] = integration.tooltip().value_or("");
        entry["actionType"] = actionTypeText(integration.actionType());
        entry["collaboration"] = integration.collaboration();
        // A co-editing session restricts only the integrations that co-edit. If the lock belongs
        // to app A, A's entry is enabled and the default, app B's co-editing entry is disabled,
        // and a plain action takes the other branch and stays enabled.
        if (lock && lock->collaboration() && integration.collaboration()) {
            bool same = lock->collaboration()->appId == integration.appId();
            nlohmann::json owner = nlohmann::json::object();
            // The owner stays an empty object when the lock has none or it can't be encoded, so
            // the field keeps its type.
            if (lock->owner())
                if (auto encoded = lock->owner()->encode())
                    owner = *encoded;
            entry["lockOwner"] = owner;
            // Stored as a number because the last sort reads it back as an int.
            entry["collaborationDefault"] = same ? 1 : 0;
            entry["enabled"] = same;
        } else {
            entry["lockOwner"] = nlohmann::json::object();
            entry["collaborationDefault"] = integration.collaborationDefault() ? 1 : 0;
            entry["enabled"] = true;
        }
        // Kept as JSON so that it can take the limitation's value directly. If several size limits
        // were hit, the last one wins.
        nlohmann::json sizeLimitation = "";
        if (integration.limitationsHit())
            for (const auto& limitation : *integration.limitationsHit())
                if (limitation.name == partnerkit::IntegrationLimitationName::sizeKB)
                    sizeLimitation = limitation.value;
        entry["sizeLimitation"] = sizeLimitation;
        entry["collaborationProviderName"] = integration.collaborationProviderName().value_or("");
        entries.push_back(std::move(entry));
    }
    // This sort must be stable to keep the priority order among equals: priorities 5, 3 and 1 with
    // the default on 3 end up as 3, 5, 1.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& left, const auto& right) {
        return left["collaborationDefault"].template get<int>() > right["collaborationDefault"].template get<int>();
    });
    return entries;
}
