// The offline service's connected folders (connect, disconnect, the drive's list and its changes) and the
// relay of the engine's path statuses, moves, deletions and exclusion changes.
#include <algorithm>

#include "Common/CloudPath/CloudPath.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPCNames/OVOfflineEvent.h"
#include "Common/Logger/Logger.h"
#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

namespace {
// The "error" member of an engine answer, as the connected-folders error; none when there is none.
std::optional<Error> answerError(const std::optional<nlohmann::json>& answer)
{
    if (!answer || !answer->is_object() || !answer->contains("error"))
        return std::nullopt;
    const auto& entry = answer->at("error");
    std::string message = DKOfflineService::kUnknownError;
    if (entry.is_object() && entry.contains("message") && entry.at("message").is_string())
        message = entry.at("message").get<std::string>();
    return Error::make(DKOfflineService::kConnectedFoldersErrorDomain, -1, message);
}

Error commandError(const std::optional<Error>& error)
{
    return error ? *error : Error::make(DKDesktopSyncManager::kErrorDomain, -1, DKOfflineService::kUnknownError);
}

// The action source of an analytics event; an unknown number counts as the command line.
ActionSource actionSource(int source)
{
    return actionSourceFromRaw(source).value_or(ActionSource::cli);
}

nlohmann::json dictionaries(const std::vector<ConnectedFolder>& folders)
{
    auto list = nlohmann::json::array();
    for (const auto& folder : folders)
        list.push_back(folder.toDictionary());
    return list;
}
}

bool DKOfflineService::connectFolder(const std::string& localPath, const std::string& cloudPath, const std::string& driveId,
                                     bool unregisterCloudSubfolders, int source, Completion completion)
{
    auto engineCloudPath = cloudPath.ends_with('/') ? cloudPath : cloudPath + "/";
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->addConnectedFolder(
        driveId, localPath, engineCloudPath, unregisterCloudSubfolders,
        [weak, localPath, cloudPath, driveId, source, completion](const std::optional<nlohmann::json>& answer) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto error = answerError(answer)) {
                auto message = answer->at("error").is_object() ? answer->at("error").value("message", "") : "";
                self->m_notifications->showConnectFolderIssueNotificationWithMessage(message);
                self->complete(completion, makeUnexpected(*error));
                return;
            }
            auto plain = SubscribedPath::normalizedPath(cloudPath);
            self->logger()->debug("Connected folder added for drive",
                                  {{"driveID", driveId}, {"localPath", localPath}, {"cloudPath", plain}, {"source", source}});
            if (self->m_fireAnalyticsEvent) {
                auto event = std::make_shared<ConnectFolderAnalyticsEvent>();
                event->localPath = localPath;
                event->cloudPath = plain;
                event->driveID = driveId;
                event->actionSource = actionSource(source);
                self->m_fireAnalyticsEvent(std::move(event));
            }
            self->complete(completion, {});
        },
        [weak, localPath, cloudPath, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot add connected folder for drive",
                                  {{"driveID", driveId}, {"localPath", localPath}, {"cloudPath", cloudPath},
                                   {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

void DKOfflineService::disconnectFolderAsking(const std::string& localPath, const std::string& cloudPath,
                                              const std::string& driveId, int source, Completion completion)
{
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_notifications->askRemoveCloudFolder(
        CloudPath::lastComponent(cloudPath),
        [weak, localPath, driveId, source, completion](DKOfflineServiceNotifications::RemoveCloudFolderChoice choice) {
            auto self = weak.lock();
            if (!self || choice == DKOfflineServiceNotifications::RemoveCloudFolderChoice::cancel)
                return;
            self->disconnectFolder(localPath, driveId,
                                   choice == DKOfflineServiceNotifications::RemoveCloudFolderChoice::remove, source,
                                   completion);
        });
}

bool DKOfflineService::disconnectFolder(const std::string& localPath, const std::string& driveId, bool removeCloudFolder,
                                        int source, Completion completion)
{
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->removeConnectedFolder(
        driveId, localPath, removeCloudFolder,
        [weak, localPath, driveId, source, completion](const std::optional<nlohmann::json>& answer) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto error = answerError(answer)) {
                self->complete(completion, makeUnexpected(*error));
                return;
            }
            self->logger()->debug("Connected folder removed for drive",
                                  {{"driveID", driveId}, {"localPath", localPath}, {"source", source}});
            if (self->m_fireAnalyticsEvent) {
                auto event = std::make_shared<DisconnectFolderAnalyticsEvent>();
                event->localPath = localPath;
                event->driveID = driveId;
                event->actionSource = actionSource(source);
                self->m_fireAnalyticsEvent(std::move(event));
            }
            self->complete(completion, {});
        },
        [weak, localPath, driveId, completion](const std::optional<Error>& error, const auto&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->logger()->error("Cannot remove connected folder for drive",
                                  {{"driveID", driveId}, {"localPath", localPath}, {"error", commandError(error).message}});
            self->complete(completion, makeUnexpected(commandError(error)));
        });
    return true;
}

void DKOfflineService::fetchConnectedFoldersForDriveID(const std::string& driveId)
{
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->fetchConnectedFolders(
        driveId,
        [weak, driveId](const std::optional<nlohmann::json>& answer) {
            auto self = weak.lock();
            if (!self || !answer || !answer->is_object())
                return;
            if (auto error = answerError(answer)) {
                self->logger()->error("Cannot load connected folders for drive", {{"driveID", driveId}, {"error", error->message}});
                return;
            }
            self->logger()->debug("Got connected folders list", {{"driveID", driveId}, {"connectedFolders", *answer}});
            std::vector<ConnectedFolder> folders;
            for (const auto& [cloudPath, record] : answer->items())
                if (record.is_object() && record.contains("local_path") && record.at("local_path").is_string())
                    folders.emplace_back(record.at("local_path").get<std::string>(), cloudPath);
            self->updateConnectedFolders(std::move(folders), driveId);
        },
        [weak, driveId](const std::optional<Error>& error, const auto&) {
            if (auto self = weak.lock())
                self->logger()->error("Cannot load connected folders for drive",
                                      {{"driveID", driveId}, {"error", commandError(error).message}});
        });
}

void DKOfflineService::reloadConnectedFolders()
{
    for (const auto& driveId : connectedDrives())
        fetchConnectedFoldersForDriveID(driveId);
}

std::vector<ConnectedFolder> DKOfflineService::connectedFoldersForDriveID(const std::string& driveId) const
{
    MutexLock lock(m_connectedFoldersMutex);
    auto found = m_connectedFolders.find(driveId);
    return found == m_connectedFolders.end() ? std::vector<ConnectedFolder>{} : found->second;
}

void DKOfflineService::updateConnectedFolders(std::vector<ConnectedFolder> folders, const std::string& driveId)
{
    // On the serial queue, so two updates of a drive publish in the order they stored.
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_queue->async([weak, folders = std::move(folders), driveId] {
        auto self = weak.lock();
        if (!self)
            return;
        std::vector<ConnectedFolder> removed, added;
        {
            MutexLock lock(self->m_connectedFoldersMutex);
            const auto& old = self->m_connectedFolders[driveId];
            auto has = [](const std::vector<ConnectedFolder>& list, const ConnectedFolder& folder) {
                return std::find(list.begin(), list.end(), folder) != list.end();
            };
            for (const auto& folder : old)
                if (!has(folders, folder) && !has(removed, folder))
                    removed.push_back(folder);
            for (const auto& folder : folders)
                if (!has(old, folder) && !has(added, folder))
                    added.push_back(folder);
            if (removed.empty() && added.empty())
                return;
            self->m_connectedFolders[driveId] = folders;
        }
        self->publish(std::string(OVOfflineEvent::connectedFoldersChanged), {{"driveId", driveId},
                                                          {"removedConnectedFolders", dictionaries(removed)},
                                                          {"addedConnectedFolders", dictionaries(added)}});
        if (self->m_listenersDispatcher)
            self->m_listenersDispatcher->fireEvent(
                std::make_shared<DKOfflineServiceConnectedFoldersAmountChangedEvent>(folders, driveId));
    });
}

void DKOfflineService::handleSyncPathStatuses(const std::vector<SubscribedPath>& statuses, const std::string& driveId)
{
    auto kept = m_container->updateSyncPathStatuses(statuses, driveId);
    if (m_listenersDispatcher)
        m_listenersDispatcher->fireEvent(std::make_shared<DKOfflineServiceUpdateSubscriptionStatusEvent>(driveId));
    auto list = nlohmann::json::array();
    for (const auto& entry : kept)
        if (!entry.path().empty())
            list.push_back(entry.toDictionary());
    publish(std::string(OVOfflineEvent::syncPathStatusesUpdated), {{"driveId", driveId}, {"subscribedPaths", list}});
}

void DKOfflineService::movePathFromSource(const SubscribedPath& source, const SubscribedPath& destination,
                                          const std::string& driveId)
{
    m_container->movePathFromSource(source, destination, driveId);
    publish(std::string(OVOfflineEvent::pathMoved), {{"driveId", driveId}, {"source", source.path()}, {"target", destination.path()}});
}

void DKOfflineService::deleteSyncPath(const SubscribedPath& path, const std::string& driveId)
{
    m_container->deleteSyncPath(path, driveId);
    publish(std::string(OVOfflineEvent::pathDeleted), {{"driveId", driveId}, {"path", path.path()}});
}

void DKOfflineService::populateExclusionChange(const std::optional<std::string>& source,
                                               const std::optional<std::string>& target, const std::string& driveId)
{
    nlohmann::json params = {{"driveId", driveId}};
    if (source)
        params["source"] = *source;
    if (target)
        params["target"] = *target;
    publish(std::string(OVOfflineEvent::exclusionChanged), std::move(params));
}

void DKOfflineService::resendNotificationsForPath(const std::string& path, const std::string& driveId)
{
    std::weak_ptr<DKOfflineService> weak = weak_from_this();
    m_desktopSyncManager->resendStatusesForPath(
        path, driveId,
        [weak, driveId](const std::optional<nlohmann::json>& answer) {
            if (auto self = weak.lock())
                self->logger()->debug("Resend notifications request success",
                                      {{"driveID", driveId}, {"response", answer.value_or(nullptr)}});
        },
        [weak, driveId](const std::optional<Error>& error, const auto&) {
            if (auto self = weak.lock())
                self->logger()->error("Resend notifications request failed", {{"driveID", driveId}, {"error", commandError(error).message}});
        });
}
