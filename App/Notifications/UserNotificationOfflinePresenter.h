// What the offline service tells the user, as the application shows it: user notifications through the
// notification centre (posted off the caller's queue, since a post waits for the notification service),
// questions answered by HeadlessAlertDisplay with their default, and the connected-folder picker of the
// application's windows, which cancels while the application has none.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "App/Notifications/UserNotification.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/OfflineFoldersService/DKOfflineServiceNotifications.h"

class UserNotificationCenter;

// Thread-safe: all methods.
class UserNotificationOfflinePresenter final : public DKOfflineServiceNotifications {
public:
    // post: shows one notification (the notification centre's scheduleNotification when none is given).
    // helpDomain: the service domain whose help page the connect-issue notice links to.
    UserNotificationOfflinePresenter(std::shared_ptr<UserNotificationCenter> center,
                                     std::function<std::string()> helpDomain = nullptr);
    // For tests: the notifications go to post instead of a centre.
    explicit UserNotificationOfflinePresenter(std::function<void(const UserNotification&)> post);

    // Shows the windows' connected-folder picker with its message and the title of its confirm button;
    // `picked` gets the chosen drive's id and the folder's path inside the drive's volume, and is never
    // called when the user cancels (nor when a picker is already shown). Called on the main queue.
    using FolderPicker = std::function<void(const std::string& message, const std::string& prompt,
                                            std::function<void(const std::string& driveId, const std::string& folderInVolume)> picked)>;
    // Once the windows exist (any queue); until then a pick is cancelled at once.
    void setFolderPicker(FolderPicker picker);

    void showSubscribedPathNotification(std::size_t count) override;
    void showUnsubscribedPathNotification(std::size_t count) override;
    void showCanNotUnsubscribeAlert() override;
    void showConnectFolderIssueNotificationWithMessage(const std::string& message) override;
    void showNotificationFolderWillBeNoLongerSynced(std::size_t count) override;
    void showNotificationNoSnapshot() override;
    void showNotificationNotEnoughDiskSpace(std::int64_t spaceToResumeSync) override;
    void showNotificationLowDiskSpace(double threshold, std::int64_t minSpaceToResumeSync) override;
    void showNotificationSyncingNotAllowedForPath(const std::string& path, std::int64_t syncSizeLimit) override;
    void showInternetConnectionRequired() override;
    void showOnlineConnectionRequired() override;
    void showCloudStartPathUnderSharedForAllMountedDrives() override;
    void showUnsyncedContentMoved() override;
    void showConnectedFolderRegistered(bool unregistered) override;
    void showConnectedFolderUnregistered(bool cloudFolderDeleted) override;
    void askAllowSyncingForPath(const std::string& path, std::int64_t syncSizeLimit,
                                std::function<void(bool sync)> answer) override;
    void askRemoveCloudFolder(const std::string& folderName, std::function<void(RemoveCloudFolderChoice)> answer) override;
    void askFolderNameClash(const std::string& folderName, bool alreadyConnected,
                            std::function<void(FolderNameClashChoice)> answer) override;
    void pickConnectedFolder(const std::string& localFolderPath,
                             std::function<void(std::optional<std::pair<std::string, std::string>>)> picked) override;

private:
    void show(UserNotification notification);

    // Set once in the constructor.
    const std::function<void(const UserNotification&)> m_post;
    const std::function<std::string()> m_helpDomain;
    const DispatchQueuePtr m_queue = DispatchQueue::createSerial("com.orvane.offline.notifications");
    // Guarded by m_mutex.
    std::mutex m_mutex;
    FolderPicker m_folderPicker;
};
