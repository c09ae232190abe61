// The offline service's notices and questions for the user.
#include "App/Notifications/UserNotificationOfflinePresenter.h"

#include "App/Notifications/HeadlessAlertAnswers.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"

// The posting function holds the centre strongly, so the centre lives at least as long as this
// presenter and its queued posts. With a null centre the notices are dropped without a log entry,
// and the result of scheduleNotification is ignored either way.
UserNotificationOfflinePresenter::UserNotificationOfflinePresenter(std::shared_ptr<UserNotificationCenter> center,
                                                                   std::function<std::string()> helpDomain)
    : m_post([center](const UserNotification& notification) {
        if (center)
            center->scheduleNotification(notification);
    })
    , m_helpDomain(std::move(helpDomain))
{
}

// No help domain is set here, so a connect-issue notice is built with an empty help address. The
// function given must be callable, since the job in show calls it without a check.
UserNotificationOfflinePresenter::UserNotificationOfflinePresenter(std::function<void(const UserNotification&)> post)
    : m_post(std::move(post))
{
}

void UserNotificationOfflinePresenter::show(UserNotification notification)
{
    // The job carries its own copy of the posting function and the notification and does not use
    // this object, so it may run after the presenter is gone. The queue is serial, so notices are
    // posted in the order of the show calls, and a post that waits for the service delays the ones
    // behind it instead of the caller.
    m_queue->async([post = m_post, notification = std::move(notification)] { post(notification); });
}

void UserNotificationOfflinePresenter::showSubscribedPathNotification(std::size_t count)
{
    show(UserNotification::folderWillBeOfflineWithNumberOfFolders(count));
}

void UserNotificationOfflinePresenter::showUnsubscribedPathNotification(std::size_t count)
{
    show(UserNotification::folderWillBeOnlineWithNumberOfFolders(count));
}

void UserNotificationOfflinePresenter::showCanNotUnsubscribeAlert()
{
    // The notification is built only for its title and body; it does not go through show. The
    // alert is answered on the caller's thread, and with a single button the answer is not needed.
    auto alert = UserNotification::offlineUnableToUnsubscribe();
    HeadlessAlertAnswers::answer(alert.title, alert.body, {"OK"});
}

void UserNotificationOfflinePresenter::showConnectFolderIssueNotificationWithMessage(const std::string& message)
{
    // The domain is asked for at each notice, on the caller's thread, so a domain that becomes
    // known later is picked up. An empty one gives an empty address instead of a help address
    // built without a domain.
    auto domain = m_helpDomain ? m_helpDomain() : std::string();
    show(UserNotification::connectedFolderRegisteredIssueWithMessage(
        message, domain.empty() ? std::string() : UserNotification::connectedFoldersHelpPageAddress(domain)));
}

void UserNotificationOfflinePresenter::showNotificationFolderWillBeNoLongerSynced(std::size_t count)
{
    show(UserNotification::folderWillBeNoLongerSyncedWithNumberOfFolders(count));
}

void UserNotificationOfflinePresenter::showNotificationNoSnapshot()
{
    show(UserNotification::noSnapshot());
}

void UserNotificationOfflinePresenter::showNotificationNotEnoughDiskSpace(std::int64_t spaceToResumeSync)
{
    show(UserNotification::notEnoughDiskSpaceWithSpaceToResumeSync(spaceToResumeSync));
}

void UserNotificationOfflinePresenter::showNotificationLowDiskSpace(double threshold, std::int64_t minSpaceToResumeSync)
{
    show(UserNotification::lowDiskSpaceWithThreshold(threshold, minSpaceToResumeSync));
}

void UserNotificationOfflinePresenter::showNotificationSyncingNotAllowedForPath(const std::string& path, std::int64_t syncSizeLimit)
{
    show(UserNotification::syncingNotAllowedWithPath(path, syncSizeLimit));
}

void UserNotificationOfflinePresenter::showInternetConnectionRequired()
{
    show(UserNotification::internetConnectionRequired());
}

void UserNotificationOfflinePresenter::showOnlineConnectionRequired()
{
    show(UserNotification::onlineConnectionRequired());
}

void UserNotificationOfflinePresenter::showCloudStartPathUnderSharedForAllMountedDrives()
{
    show(UserNotification::cloudStartPathUnderSharedForAllMountedDrives());
}

void UserNotificationOfflinePresenter::showUnsyncedContentMoved()
{
    show(UserNotification::unsyncedContentMoved());
}

void UserNotificationOfflinePresenter::showConnectedFolderRegistered(bool unregistered)
{
    show(UserNotification::connectedFolderRegisteredWithUnregistered(unregistered));
}

void UserNotificationOfflinePresenter::showConnectedFolderUnregistered(bool cloudFolderDeleted)
{
    show(UserNotification::connectedFolderUnregisteredWithCloudFolderDeleted(cloudFolderDeleted));
}

void UserNotificationOfflinePresenter::askAllowSyncingForPath(const std::string& path, std::int64_t,
                                                              std::function<void(bool sync)> answer)
{
    // The result is the index into the button list: 0 is "Sync", 1 is "Cancel".
    auto choice = HeadlessAlertAnswers::answer("Folder " + path + " is a large size folder",
                                                "Would you still like to sync this folder?", {"Sync", "Cancel"});
    // Only index 0 allows the sync; every other value counts as a refusal. The callback runs
    // before this method returns, so the caller must not hold a lock that the callback needs.
    answer(choice == 0);
}

void UserNotificationOfflinePresenter::askRemoveCloudFolder(const std::string& folderName,
                                                            std::function<void(RemoveCloudFolderChoice)> answer)
{
    auto choice = HeadlessAlertAnswers::answer(
        "Remove cloud folder?",
        "Would you like to remove " + folderName + " folder from Orvane cloud? All the content in the local folder will remain unchanged.",
        {"Keep in Cloud", "Remove", "Cancel"});
    // Removal needs exactly index 1 and cancelling index 2. Index 0 and any unexpected value fall
    // through to keepInCloud, so the cloud folder is not removed by default. The order of the
    // buttons above and these numbers must change together.
    answer(choice == 1 ? RemoveCloudFolderChoice::remove
                       : choice == 2 ? RemoveCloudFolderChoice::cancel : RemoveCloudFolderChoice::keepInCloud);
}

void UserNotificationOfflinePresenter::askFolderNameClash(const std::string& folderName, bool alreadyConnected,
                                                          std::function<void(FolderNameClashChoice)> answer)
{
    auto information = alreadyConnected
                           ? "This destination already contains " + folderName
                                 + " folder that is connected to Orvane. You still can only keep both folders separately."
                           : "This destination already contains " + folderName
                                 + " folder. Do you want to merge the content in one folder or keep both folders?";
    auto choice = HeadlessAlertAnswers::answer("Folder already exists in Orvane", information, {"Keep Both", "Merge", "Cancel"});
    // The indexes follow the button list above: 1 merges, 2 cancels, and 0 or anything else keeps
    // both folders, the choice that does not mix their contents.
    answer(choice == 1 ? FolderNameClashChoice::merge : choice == 2 ? FolderNameClashChoice::cancel : FolderNameClashChoice::keepBoth);
}

void UserNotificationOfflinePresenter::setFolderPicker(FolderPicker picker)
{
    // Setting an empty picker brings back the immediate cancel in pickConnectedFolder. A pick
    // already queued keeps the picker it copied.
    std::lock_guard lock(m_mutex);
    m_folderPicker = std::move(picker);
}

void UserNotificationOfflinePresenter::pickConnectedFolder(
    const std::string& localFolderPath, std::function<void(std::optional<std::pair<std::string, std::string>>)> picked)
{
    // The picker is copied under the lock and used outside it, so a picker or callback that
    // reaches setFolderPicker does not meet a held mutex.
    FolderPicker picker;
    {
        std::lock_guard lock(m_mutex);
        picker = m_folderPicker;
    }
    if (!picker) {
        // Without a picker the callback gets nullopt at once, on the caller's thread; with one it
        // is called later, from the picker.
        Logger::sharedLogger()->info("Folder picker cancelled: no window to show it in", {{"localPath", localFolderPath}});
        picked(std::nullopt);
        return;
    }
    // The path is copied and the callback moved into the job, since the caller's arguments may be
    // gone when the main queue runs it. The presenter itself is not captured.
    DispatchQueue::main()->async([picker = std::move(picker), localFolderPath, picked = std::move(picked)] {
        picker(OfflineFoldersStrings::pickFolderWithPath(localFolderPath), AdvancedStrings::connectAction(),
               [picked](const std::string& driveId, const std::string& folderInVolume) {
                   // The pair holds the drive id first and the folder inside the volume second.
                   // This path passes a value only, so nullopt reaches the caller just from the
                   // branch without a picker.
                   picked(std::make_pair(driveId, folderInVolume));
               });
    });
}
