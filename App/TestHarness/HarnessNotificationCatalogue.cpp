/*
 * Builds a flat list by calling the notification factories with fixed inputs and tagging each
 * result with the group being filled. A local lambda does the tagging, so statement order is list
 * order, and a group's name has to be set before its notifications are added. Several factories
 * are called more than once with different arguments, such as a count of 1 and of 5 or a lock
 * owner absent and present, so that the variants can be seen side by side. The group names are
 * also kept in a separate table, which has to agree with the names set while building.
 */
#include "App/TestHarness/HarnessNotificationCatalogue.h"

#include "Common/Uploads/UploadStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Locking/FileLock.h"
#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Services/UIActionService/Links/CopyLinkLocalizedErrorFactory.h"
#include "Services/UIActionService/Links/CopyLinkSettings.h"

namespace {

// Serves both as the response's own URL and as the address passed next to it, so the two agree in
// every error made from them.
constexpr const char* kMockURL = "http://www.example.com";
constexpr const char* kSampleDomain = "mocked.example.com";

// A failed upload as the upload presenter posts it: the common title and the reason.
UserNotification uploadFailed(const std::string& reason) { return {UploadStrings::notificationUploadFailed(), reason}; }

}  // namespace

const std::vector<std::string>& HarnessNotificationCatalogue::groups()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. Nothing ties these names to the ones assigned in notifications(): a group added
    // or renamed there has to be changed here as well, with the same spelling and position.
    static const std::vector<std::string> kGroups = {"drives",  "skipped files",   "sync",
                                                     "upload",  "remote actions",  "locking",
                                                     "copy link", "copy direct link", "connected folders"};
    return kGroups;
}

std::vector<HarnessNotification> HarnessNotificationCatalogue::notifications()
{
    std::vector<HarnessNotification> all;
    std::string group;
    // The lambda holds the group by reference and copies its value at each call. Assigning a new
    // name therefore affects only the notifications added afterwards, and moving an add() above
    // the assignment would file it under the previous group.
    auto add = [&](UserNotification notification) { all.push_back({group, std::move(notification)}); };

    group = "drives";
    add(UserNotification::noAccessTokenFoundDriveUnmounted());

    group = "skipped files";
    // The same factory with 1 and with 5, so that wording which depends on the number shows in
    // both forms. The folder notifications below follow the same pattern.
    add(UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(1));
    add(UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(5));

    group = "sync";
    add(UserNotification::folderWillBeOnlineWithNumberOfFolders(1));
    add(UserNotification::folderWillBeOnlineWithNumberOfFolders(5));
    add(UserNotification::notEnoughDiskSpaceWithSpaceToResumeSync(1000000));
    add(UserNotification::lowDiskSpaceWithThreshold(0.5, 1000000));
    add(UserNotification::folderWillBeOfflineWithNumberOfFolders(1));
    add(UserNotification::folderWillBeOfflineWithNumberOfFolders(5));
    add(UserNotification::internetConnectionRequired());
    add(UserNotification::unsyncedContentMoved());
    add(UserNotification::unsyncedContentMoved(5));
    add(UserNotification::folderWillBeNoLongerSyncedWithNumberOfFolders(1));
    add(UserNotification::folderWillBeNoLongerSyncedWithNumberOfFolders(5));
    add(UserNotification::syncingNotAllowedWithPath("/mocked/folder", 1000000));

    group = "upload";
    add(uploadFailed(UploadStrings::sizeLimitWithSize(1024)));
    // The loop takes addresses, which works because these lookups return references to stored
    // strings; a lookup returning a temporary could not be listed here. With the size limit before
    // the loop and the general reason after it, the group holds ten notifications that share a
    // title and differ in the reason.
    for (const auto* reason : {&UploadStrings::excluded(), &UploadStrings::activeDatabaseFile(), &UploadStrings::fileLocked(),
                               &UploadStrings::permissionDenied(), &UploadStrings::outOfSpace(), &UploadStrings::problemOccured(),
                               &UploadStrings::uploadCancelled(), &UploadStrings::checkYourConnection()})
        add(uploadFailed(*reason));
    add(uploadFailed(GenericStrings::pleaseTryAgainLater()));

    group = "remote actions";
    add(UserNotification::deviceNotAllowedWithDriveName("Mocked name"));

    group = "locking";
    const std::string lockedPath = "/mocked/mocked_filename.txt";
    const locking::FileLockOwner ownerA{"id", "Ann", "Lee", std::string("ann.lee@example.com")};
    add(UserNotification::lockExpiredWithPath(lockedPath));
    // The owner is passed by pointer, and null means that the holder of the lock is not known. The
    // second call gives the same path with an owner, so the two differ only in that.
    add(UserNotification::fileAlreadyLockedWithPath(lockedPath, nullptr));
    add(UserNotification::fileAlreadyLockedWithPath(lockedPath, &ownerA));

    group = "copy link";
    // Runs the settings' own parser on the smallest input, the accessibility alone. The first
    // argument further down is 1 for "password" and 0 for "anyone" and "domain", so the three
    // passes give 1, 0, 0.
    for (const char* access : {"password", "anyone", "domain"}) {
        auto settings = CopyLinkSettings::payloadFromParams({{"accessibility", access}});
        if (!settings)
            continue;  // the three accessibilities are the settings' own; a refusal shows as a missing notification
        add(UserNotification::accessWithSettings(settings->accessibility() == CopyLinkAccessType::password ? 1 : 0,
                                                 settings->expirationMessage(kSampleDomain)));
    }
    // Only the address and the status are filled in. The errors below receive a pointer to this
    // object, so it has to be declared before the loop that makes them.
    URLResponse response;
    response.url = kMockURL;
    response.statusCode = 400;
    using Errors = CopyLinkLocalizedErrorFactory;
    for (const auto& error : {Errors::localizedErrorPleaseTryAgain(&response, kMockURL), Errors::localizedErrorLinkInsufficientPermission(true),
                              Errors::localizedErrorLinkInsufficientPermission(false),
                              Errors::localizedErrorWithHTTPResponse(&response, std::nullopt, "mockedDescription"),
                              Errors::localizedErrorItemNotAvailable(&response, kMockURL), Errors::localizedErrorLinkSharingDisabled(false),
                              Errors::localizedErrorLinkSharingDisabled(true), Errors::localizedErrorLinkSharingMultipleRecipients(false),
                              Errors::localizedErrorLinkSharingMultipleRecipients(true)})
        add(UserNotification::unableToCreateLinkWithError(error));
    add(UserNotification::goOnline());

    group = "copy direct link";
    add(UserNotification::accessWithLink());
    for (const auto& error : {Errors::localizedErrorLinkSharingDisabled(false), Errors::localizedErrorLinkSharingDisabled(true),
                              Errors::localizedErrorCopyDirectLinkForFolderFailed(), Errors::localizedErrorLinkSharingMultipleRecipients(false),
                              Errors::localizedErrorLinkSharingMultipleRecipients(true)})
        add(UserNotification::unableToCreateDirectLinkWithError(error));
    add(UserNotification::goOnline());

    group = "connected folders";
    // Made once so that the three issue notifications at the end of the group carry the same help
    // address.
    const auto helpPage = UserNotification::connectedFoldersHelpPageAddress(kSampleDomain);
    add(UserNotification::onlineConnectionRequired());
    add(UserNotification::cloudStartPathUnderSharedForAllMountedDrives());
    add(UserNotification::connectedFolderRegisteredWithUnregistered(true));
    add(UserNotification::connectedFolderRegisteredWithUnregistered(false));
    add(UserNotification::connectedFolderUnregisteredWithCloudFolderDeleted(true));
    add(UserNotification::connectedFolderUnregisteredWithCloudFolderDeleted(false));
    add(UserNotification::connectedFolderRegisteredIssueWithMessage("", helpPage));
    add(UserNotification::connectedFolderRegisteredIssueWithMessage("", helpPage));
    // The escapes form a single four-byte UTF-8 character, so this message takes text outside
    // ASCII through the notification.
    add(UserNotification::connectedFolderRegisteredIssueWithMessage(
        "Invalid cloud path. Multibyte unicode characters: /mocked/path/\xF0\x9F\xA4\xAA", helpPage));
    return all;
}
