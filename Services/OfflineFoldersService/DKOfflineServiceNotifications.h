// What the offline service tells the user: notices and the questions it asks. The application implements
// it over its user notifications and alerts; the texts are the application's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Interface. Implementations are thread-safe; the alert operations answer through their callback, on any
// queue, never before returning is required.
class DKOfflineServiceNotifications {
public:
    enum class RemoveCloudFolderChoice { keepInCloud, remove, cancel };
    enum class FolderNameClashChoice { keepBoth, merge, cancel };

    virtual ~DKOfflineServiceNotifications() = default;

    virtual void showSubscribedPathNotification(std::size_t count) = 0;
    virtual void showUnsubscribedPathNotification(std::size_t count) = 0;
    virtual void showCanNotUnsubscribeAlert() = 0;
    virtual void showConnectFolderIssueNotificationWithMessage(const std::string& message) = 0;
    virtual void showNotificationFolderWillBeNoLongerSynced(std::size_t count) = 0;
    virtual void showNotificationNoSnapshot() = 0;
    virtual void showNotificationNotEnoughDiskSpace(std::int64_t spaceToResumeSync) = 0;
    virtual void showNotificationLowDiskSpace(double threshold, std::int64_t minSpaceToResumeSync) = 0;
    virtual void showNotificationSyncingNotAllowedForPath(const std::string& path, std::int64_t syncSizeLimit) = 0;
    // "You are currently offline": for sync and unsync, and for connect and disconnect.
    virtual void showInternetConnectionRequired() = 0;
    virtual void showOnlineConnectionRequired() = 0;
    virtual void showCloudStartPathUnderSharedForAllMountedDrives() = 0;
    virtual void showUnsyncedContentMoved() = 0;
    virtual void showConnectedFolderRegistered(bool unregistered) = 0;
    virtual void showConnectedFolderUnregistered(bool cloudFolderDeleted) = 0;

    // Asks whether a held-back folder may be synced: true for sync, false for cancel.
    virtual void askAllowSyncingForPath(const std::string& path, std::int64_t syncSizeLimit,
                                        std::function<void(bool sync)> answer) = 0;
    virtual void askRemoveCloudFolder(const std::string& folderName,
                                      std::function<void(RemoveCloudFolderChoice)> answer) = 0;
    virtual void askFolderNameClash(const std::string& folderName, bool alreadyConnected,
                                    std::function<void(FolderNameClashChoice)> answer) = 0;
    // Lets the user pick a folder on a mounted drive to connect the local folder with: the drive id and
    // the folder's path relative to its mount point, or nothing when cancelled.
    virtual void pickConnectedFolder(const std::string& localFolderPath,
                                     std::function<void(std::optional<std::pair<std::string, std::string>>)> picked) = 0;
};
