// A notification for the user: title, body and user information ("notificationType",
// "notificationRedirectPath"). Immutable value; the factories give the application's standard texts, and
// the JSON form is how a file-system daemon sends a notification to the application over IPC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

namespace locking {
struct FileLockOwner;
}

// Value type.
struct UserNotification {
    static constexpr const char* kErrorDomain = "com.orvane.userNotification";
    static constexpr const char* kTitleKey = "title";
    static constexpr const char* kBodyKey = "body";
    static constexpr const char* kUserInfoKey = "userInfo";

    std::string title;
    std::string body;
    nlohmann::json userInfo = nlohmann::json::object();

    bool operator==(const UserNotification&) const = default;

    // The JSON form: {"title", "body", "userInfo"}, "userInfo" being the standard base64 text of the user
    // information's JSON text, or null when the user information cannot be written as JSON. An error only
    // when the title or the body cannot be written (text that is not UTF-8).
    Expected<nlohmann::json> encode() const;
    // The notification of a JSON form: all three keys required (other keys ignored), "title" and "body"
    // texts, "userInfo" strict base64 of the JSON text of an object. Anything else is an error.
    static Expected<UserNotification> decodeFrom(const nlohmann::json& dictionary);

    // Factories. Each text is localized (table, key, English default); "X", "Y" and "Z" in a text are
    // filled in that order.
    // "Link copied to clipboard." / "Orvane users with permissions will have access."
    static UserNotification accessWithLink();
    // A link of the given accessibility (1: protected by a password) was copied; the body is the link
    // settings' access description for the domain, as the sharing code words it.
    static UserNotification accessWithSettings(int accessibility, const std::string& accessDescription);
    // "Unable to create link." / "Unable to create direct link." with the error's description.
    static UserNotification unableToCreateLinkWithError(const Error& error);
    static UserNotification unableToCreateDirectLinkWithError(const Error& error);
    // "You are currently offline." / "Go online in order to share content."
    static UserNotification goOnline();
    // "You are currently offline" / "Go online to connect and disconnect folders."
    static UserNotification onlineConnectionRequired();
    // "Connected folder cannot be added." / "You cannot use connected folders if your cloud start path is under /Shared."
    static UserNotification cloudStartPathUnderSharedForAllMountedDrives();
    // "Local folder is successfully connected", the body telling whether content may be duplicated.
    static UserNotification connectedFolderRegisteredWithUnregistered(bool unregistered);
    // "Local folder is successfully disconnected", the body telling whether the cloud folder was removed.
    static UserNotification connectedFolderUnregisteredWithCloudFolderDeleted(bool cloudFolderDeleted);
    // "Connected folder cannot be added." with the message (or the criteria text when it is empty) and
    // {"notificationRedirectPath": the help page's address, or "" when it is not an absolute URL}.
    static UserNotification connectedFolderRegisteredIssueWithMessage(const std::string& message,
                                                                      const std::string& helpPageAddress);
    // The connected-folders help page of the service's domain.
    static std::string connectedFoldersHelpPageAddress(const std::string& domain);
    // "Unable to sync file." (0 or 1) or "Unable to sync X files.", with "notificationType": "skippedFiles".
    static UserNotification unableToSyncFilesWithNumberOfSkippedFiles(std::size_t count);
    // "File is locked", naming the path's last component and, when known, the lock's owner.
    static UserNotification fileAlreadyLockedWithPath(const std::string& path, const locking::FileLockOwner* lockOwner);
    // "Lock expired" for the path's last component.
    static UserNotification lockExpiredWithPath(const std::string& path);
    // "Unable to connect." / "Device isn’t authorized to connect to X."
    static UserNotification deviceNotAllowedWithDriveName(const std::string& driveName);
    // "Unable to connect drive." / "No access token found in Keychain."
    static UserNotification noAccessTokenFoundDriveUnmounted();

    // Offline folders. A default text offers its singular and plural forms side by side ("Folder / X
    // folders"); the form that fits the count is kept, X filled with it.
    // "You are currently offline" / "Go online to sync and unsync folders for offline access."
    static UserNotification internetConnectionRequired();
    // "Skipped files detected." / "Skipped files from the unsynced folder / folders were moved to desktop."
    static UserNotification unsyncedContentMoved(std::size_t numberOfFolders = 1);
    // "Folder / X folders will be accessible offline." / "Files will occupy disk space on your computer."
    static UserNotification folderWillBeOfflineWithNumberOfFolders(std::size_t count);
    // "Folder / X folders is / are accessible online." / "Files in this / those folder / folders will no
    // longer occupy disk space on your computer."
    static UserNotification folderWillBeOnlineWithNumberOfFolders(std::size_t count);
    // "Folder / X folders will be no longer synced for offline." with the body of the online notice.
    static UserNotification folderWillBeNoLongerSyncedWithNumberOfFolders(std::size_t count);
    // "Synchronisation error" / the missing-snapshot advice.
    static UserNotification noSnapshot();
    // "Synchronization has been paused." / "There is not enough disk space. Free up 'X' of disk space to
    // resume synchronization."
    static UserNotification notEnoughDiskSpaceWithSpaceToResumeSync(std::int64_t spaceToResumeSync);
    // "Synchronization has been paused." / "Disk usage has reached the configured 'X' threshold. Free up
    // more than 'Y' of disk space to resume synchronization." (threshold a fraction of the disk)
    static UserNotification lowDiskSpaceWithThreshold(double threshold, std::int64_t minSpaceToResumeSync);
    // "Folder X cannot be synced" / "Folder size exceeds the X limit configured by your Orvane admin.
    // Syncing this folder is not allowed."
    static UserNotification syncingNotAllowedWithPath(const std::string& path, std::int64_t syncSizeLimit);
    // "Save your changes." / "Please save and close all open files before removing offline access."
    static UserNotification offlineUnableToUnsubscribe();
    // The form of a default text that fits the count, with X filled by it.
    static std::string textForCount(const std::string& text, std::size_t count);
};

using OVUserNotification = UserNotification;
