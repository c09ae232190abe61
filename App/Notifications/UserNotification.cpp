#include "App/Notifications/UserNotification.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Constants/OVUserNotificationCenterConstants.h"
#include "Common/FileManager/DKByteCountFormatter.h"
#include "Locking/FileLock.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Platform/Text/Base64.h"
#include "Services/CloudConfigurationService/Action/CloudConfigurationStrings.h"
#include "Services/UIActionService/Strings/FinderExtensionStrings.h"

namespace {

constexpr const char* kOfflineFoldersTable = "OfflineFolders";
constexpr const char* kLockingTable = "Locking";

enum DecodingError {
    notADictionary = 1,
    missingKey = 2,
    notAText = 3,
    notBase64 = 4,
    notJSON = 5,
    notAnObject = 6,
    notWritable = 7,
};

Error decodingError(int code, std::string message)
{
    return Error::make(UserNotification::kErrorDomain, code, std::move(message));
}

// The format with "X", then "Y", then "Z" replaced by the values in that order; each placeholder is
// looked for after the value filled before it, so a value's own letters are never taken for one.
std::string fillFormat(std::string format, std::initializer_list<std::string> values)
{
    static constexpr char kPlaceholders[] = {'X', 'Y', 'Z'};
    std::size_t from = 0;
    std::size_t index = 0;
    for (const auto& value : values) {
        if (index >= sizeof(kPlaceholders))
            break;
        auto at = format.find(kPlaceholders[index++], from);
        if (at == std::string::npos)
            break;
        format.replace(at, 1, value);
        from = at + value.size();
    }
    return format;
}

// An absolute URL: a scheme ("letter, then letters, digits, '+', '-', '.'"), "://" and a host, and no
// blank or control character.
bool isAbsoluteURL(const std::string& text)
{
    auto separator = text.find("://");
    if (separator == std::string::npos || separator == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t index = 1; index < separator; ++index) {
        char c = text[index];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    auto rest = text.substr(separator + 3);
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return false;
    for (unsigned char c : text) {
        if (c <= ' ' || c == 0x7f)
            return false;
    }
    return true;
}

const std::string& accessWithLinkTitle()
{
    return FinderExtensionStrings::copiedToClipboardLink();
}

const std::string& unableToConnectFoldersTitle()
{
    static const std::string title = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.error.title.unableToConnectFolders",
        "Connected folder cannot be added.");
    return title;
}

}  // namespace

// ---- JSON form ---------------------------------------------------------------------------------------

Expected<nlohmann::json> UserNotification::encode() const
{
    nlohmann::json userInfoText;  // null unless the user information can be written
    try {
        userInfoText = Base64::encode(userInfo.dump());
    } catch (const nlohmann::json::exception&) {
        userInfoText = nullptr;
    }
    nlohmann::json form = {{kTitleKey, title}, {kBodyKey, body}, {kUserInfoKey, std::move(userInfoText)}};
    // The form must survive being written as JSON text, as it will be on its way to the application.
    try {
        return nlohmann::json::parse(form.dump());
    } catch (const nlohmann::json::exception& exception) {
        return makeUnexpected(Error::make(kErrorDomain, notJSON, std::string("Cannot encode the notification: ") + exception.what()));
    }
}

Expected<UserNotification> UserNotification::decodeFrom(const nlohmann::json& dictionary)
{
    if (!dictionary.is_object())
        return makeUnexpected(decodingError(notADictionary, "The notification is not a dictionary"));
    auto text = [&](const char* key) -> Expected<std::string> {
        auto found = dictionary.find(key);
        if (found == dictionary.end() || found->is_null())
            return makeUnexpected(decodingError(missingKey, std::string("No value for key ") + key));
        if (!found->is_string())
            return makeUnexpected(decodingError(notAText, std::string("The value for key ") + key + " is not a text"));
        return found->get<std::string>();
    };
    UserNotification notification;
    notification.title = TRY(text(kTitleKey));
    notification.body = TRY(text(kBodyKey));
    auto encoded = TRY(text(kUserInfoKey));
    auto bytes = Base64::decode(encoded);
    if (!bytes)
        return makeUnexpected(decodingError(notBase64, "The user information is not base64"));
    auto userInfo = nlohmann::json::parse(*bytes, nullptr, false);
    if (userInfo.is_discarded())
        return makeUnexpected(decodingError(notJSON, "The user information is not JSON"));
    if (!userInfo.is_object())
        return makeUnexpected(decodingError(notAnObject, "The user information is not a dictionary"));
    notification.userInfo = std::move(userInfo);
    return notification;
}

// ---- Factories ---------------------------------------------------------------------------------------

UserNotification UserNotification::accessWithLink()
{
    return {accessWithLinkTitle(), FinderExtensionStrings::accessForOrvaneUsers(), nlohmann::json::object()};
}

UserNotification UserNotification::accessWithSettings(int accessibility, const std::string& accessDescription)
{
    static constexpr int kPasswordAccessibility = 1;
    return {accessibility == kPasswordAccessibility ? FinderExtensionStrings::copiedToClipboardLinkAndPassword() : accessWithLinkTitle(),
            accessDescription,
            nlohmann::json::object()};
}

UserNotification UserNotification::unableToCreateLinkWithError(const Error& error)
{
    return {FinderExtensionStrings::unableToCreateLink(), error.localizedDescription(), nlohmann::json::object()};
}

UserNotification UserNotification::unableToCreateDirectLinkWithError(const Error& error)
{
    return {FinderExtensionStrings::unableToCreateDirectLink(), error.localizedDescription(), nlohmann::json::object()};
}

UserNotification UserNotification::goOnline()
{
    return {FinderExtensionStrings::goOnlineTitle(), FinderExtensionStrings::goOnlineMessage(), nlohmann::json::object()};
}

UserNotification UserNotification::onlineConnectionRequired()
{
    static const std::string title = localizedString("Generic", "com.orvane.generic.errors.youAreOffline", "You are currently offline");
    static const std::string body = localizedString(
        kOfflineFoldersTable,
        "com.orvane.offlineFolders.userNotification.info.information.internetConnectionForConnectedFolderRequired",
        "Go online to connect and disconnect folders.");
    return {title, body, nlohmann::json::object()};
}

UserNotification UserNotification::cloudStartPathUnderSharedForAllMountedDrives()
{
    static const std::string body = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.error.message.cloudStartPathUnderShared",
        "You cannot use connected folders if your cloud start path is under /Shared.");
    return {unableToConnectFoldersTitle(), body, nlohmann::json::object()};
}

UserNotification UserNotification::connectedFolderRegisteredWithUnregistered(bool unregistered)
{
    static const std::string title = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.folderConnected",
        "Local folder is successfully connected");
    static const std::string duplicated = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.contentDuplicated",
        "Some content might be duplicated as selected cloud folder already contains another connected folder.");
    static const std::string connected = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.folderConnected",
        "Content will be automatically synced to Orvane.");
    return {title, unregistered ? duplicated : connected, nlohmann::json::object()};
}

UserNotification UserNotification::connectedFolderUnregisteredWithCloudFolderDeleted(bool cloudFolderDeleted)
{
    static const std::string title = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.folderDisconnected",
        "Local folder is successfully disconnected");
    static const std::string removed = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.folderDisconnectedRemoved",
        "Content is no longer in sync and is still stored locally");
    static const std::string kept = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.folderDisconnected",
        "Content is no longer in sync but is still stored locally and in the cloud");
    return {title, cloudFolderDeleted ? removed : kept, nlohmann::json::object()};
}

UserNotification UserNotification::connectedFolderRegisteredIssueWithMessage(const std::string& message,
                                                                             const std::string& helpPageAddress)
{
    static const std::string criteria = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.error.message.connectFoldersCriteriaNotMet",
        "At least one of the criteria is not met.");
    return {unableToConnectFoldersTitle(), message.empty() ? criteria : message,
            {{OVUserNotificationCenterConstants::notificationRedirectPath,
              isAbsoluteURL(helpPageAddress) ? helpPageAddress : std::string()}}};
}

std::string UserNotification::connectedFoldersHelpPageAddress(const std::string& domain)
{
    return "https://help." + domain + "/connected-folders";
}

UserNotification UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(std::size_t count)
{
    static const std::string singular = localizedString(
        "SkippedFiles", "com.orvane.skippedFiles.userNotification.error.title.unableToSyncFile", "Unable to sync file.");
    static const std::string body = localizedString(
        "SkippedFiles", "com.orvane.skippedFiles.userNotification.error.information.unableToSync", "View skipped files for details.");
    UserNotification notification;
    if (count < 2) {
        notification.title = singular;
    } else {
        notification.title = fillFormat(localizedString("SkippedFiles", "com.orvane.skippedFiles.userNotification.error.title.unableToSyncFiles",
                                                        "Unable to sync X files."),
                                         {std::to_string(count)});
    }
    notification.body = body;
    notification.userInfo = {{OVUserNotificationCenterConstants::notificationType,
                              OVUserNotificationCenterConstants::notificationTypeSkippedFiles}};
    return notification;
}

UserNotification UserNotification::fileAlreadyLockedWithPath(const std::string& path, const locking::FileLockOwner* lockOwner)
{
    static const std::string title = localizedString(kLockingTable, "com.orvane.locking.notification.title.locked", "File is locked");
    auto name = CloudPath::lastComponent(path);
    std::string body;
    if (lockOwner) {
        body = fillFormat(localizedString(kLockingTable, "com.orvane.locking.notification.message.lockedBy",
                                          "X is currently locked for editing by 'Y Z'. Any changes made must be saved to a "
                                          "different location."),
                          {name, lockOwner->firstName, lockOwner->lastName});
    } else {
        body = fillFormat(localizedString(kLockingTable, "com.orvane.locking.notification.message.locked",
                                          "X is currently locked for editing. Any changes made must be saved to a different "
                                          "location."),
                          {name});
    }
    return {title, body, nlohmann::json::object()};
}

UserNotification UserNotification::lockExpiredWithPath(const std::string& path)
{
    static const std::string title = localizedString(kLockingTable, "com.orvane.locking.notification.title.expired", "Lock expired");
    return {title,
            fillFormat(localizedString(kLockingTable, "com.orvane.locking.notification.message.expired",
                                       "Your lock on X was released due to a loss in connection to the cloud."),
                       {CloudPath::lastComponent(path)}),
            nlohmann::json::object()};
}

UserNotification UserNotification::deviceNotAllowedWithDriveName(const std::string& driveName)
{
    return {CloudConfigurationStrings::deviceNotAuthorizedAlertTitle(),
            CloudConfigurationStrings::deviceNotAuthorizedAlertMessageWithDomain(driveName), nlohmann::json::object()};
}

UserNotification UserNotification::noAccessTokenFoundDriveUnmounted()
{
    static const std::string title = localizedString("Drives", "com.orvane.drives.alert.connection.failed", "Unable to connect drive.");
    static const std::string body =
        localizedString("Permission", "com.orvane.permission.alert.accessToken.notFound", "No access token found in Keychain.");
    return {title, body, nlohmann::json::object()};
}

std::string UserNotification::textForCount(const std::string& text, std::size_t count)
{
    // "A / B" offers one word against another; "X folders" counts as one alternative.
    static const std::string kSeparator = " / ";
    std::string result;
    std::size_t position = 0;
    while (true) {
        auto separator = text.find(kSeparator, position);
        if (separator == std::string::npos) {
            result += text.substr(position);
            break;
        }
        auto leftStart = text.rfind(' ', separator == 0 ? 0 : separator - 1);
        leftStart = (leftStart == std::string::npos || leftStart < position) ? position : leftStart + 1;
        auto rightStart = separator + kSeparator.size();
        auto rightEnd = text.find(' ', rightStart);
        if (rightEnd != std::string::npos && text.compare(rightStart, 2, "X ") == 0)
            rightEnd = text.find(' ', rightEnd + 1);
        if (rightEnd == std::string::npos)
            rightEnd = text.size();
        // A trailing full stop belongs to the sentence, not to the alternative.
        auto right = text.substr(rightStart, rightEnd - rightStart);
        std::string tail;
        if (!right.empty() && right.back() == '.') {
            right.pop_back();
            tail = ".";
        }
        result += text.substr(position, leftStart - position);
        result += count == 1 ? text.substr(leftStart, separator - leftStart) : right;
        result += tail;
        position = rightEnd;
    }
    return fillFormat(result, {std::to_string(count)});
}

UserNotification UserNotification::internetConnectionRequired()
{
    static const std::string title = localizedString("Generic", "com.orvane.generic.errors.youAreOffline", "You are currently offline");
    static const std::string body =
        localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.internetConnectionRequired",
                        "Go online to sync and unsync folders for offline access.");
    return {title, body, nlohmann::json::object()};
}

UserNotification UserNotification::unsyncedContentMoved(std::size_t numberOfFolders)
{
    static const std::string title = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.unsyncedContentMoved", "Skipped files detected.");
    auto body = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.unsyncedContentMoved",
                                "Skipped files from the unsynced folder / folders were moved to desktop.",
                                {static_cast<std::int64_t>(numberOfFolders)});
    return {title, textForCount(body, numberOfFolders), nlohmann::json::object()};
}

UserNotification UserNotification::folderWillBeOfflineWithNumberOfFolders(std::size_t count)
{
    auto title = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.folderWillBeOffline",
                                 "Folder / X folders will be accessible offline.", {static_cast<std::int64_t>(count)});
    static const std::string body = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.folderWillBeOffline",
        "Files will occupy disk space on your computer.");
    return {textForCount(title, count), body, nlohmann::json::object()};
}

UserNotification UserNotification::folderWillBeOnlineWithNumberOfFolders(std::size_t count)
{
    auto title = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.folderAccessibleOnline",
                                 "Folder / X folders is / are accessible online.", {static_cast<std::int64_t>(count)});
    auto body = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.folderAccessibleOnline",
                                "Files in this / those folder / folders will no longer occupy disk space on your computer.",
                                {static_cast<std::int64_t>(count)});
    return {textForCount(title, count), textForCount(body, count), nlohmann::json::object()};
}

UserNotification UserNotification::folderWillBeNoLongerSyncedWithNumberOfFolders(std::size_t count)
{
    auto title = localizedString(kOfflineFoldersTable,
                                 "com.orvane.offlineFolders.userNotification.info.title.folderWillBeNoLongerSynced",
                                 "Folder / X folders will be no longer synced for offline.", {static_cast<std::int64_t>(count)});
    auto body = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.folderAccessibleOnline",
                                "Files in this / those folder / folders will no longer occupy disk space on your computer.",
                                {static_cast<std::int64_t>(count)});
    return {textForCount(title, count), textForCount(body, count), nlohmann::json::object()};
}

UserNotification UserNotification::noSnapshot()
{
    static const std::string title =
        localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.noSnapshot", "Synchronisation error");
    static const std::string body = localizedString(
        kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.information.noSnapshot",
        "An error has occured while trying to synchronise your folders with Orvane cloud. Please try to remove some of your "
        "offline or connected folders. If error persists, please contact support.");
    return {title, body, nlohmann::json::object()};
}

namespace {
const std::string& synchronizationHasPausedTitle()
{
    static const std::string title = localizedString(
        "DiskSpace", "com.orvane.diskSpace.userNotification.error.title.synchronizationHasPaused", "Synchronization has been paused.");
    return title;
}
}

UserNotification UserNotification::notEnoughDiskSpaceWithSpaceToResumeSync(std::int64_t spaceToResumeSync)
{
    auto body = localizedString("DiskSpace", "com.orvane.diskSpace.userNotification.error.information.notEnoughDiskSpace",
                                "There is not enough disk space. Free up 'X' of disk space to resume synchronization.");
    return {synchronizationHasPausedTitle(), fillFormat(body, {DKByteCountFormatter::stringFromByteCount(spaceToResumeSync)}),
            nlohmann::json::object()};
}

UserNotification UserNotification::lowDiskSpaceWithThreshold(double threshold, std::int64_t minSpaceToResumeSync)
{
    auto body = localizedString("DiskSpace", "com.orvane.diskSpace.userNotification.error.information.lowDiskSpace",
                                "Disk usage has reached the configured 'X' threshold. Free up more than 'Y' of disk space to "
                                "resume synchronization.");
    char percent[32];
    std::snprintf(percent, sizeof(percent), "%.0f%%", threshold * 100);
    return {synchronizationHasPausedTitle(),
            fillFormat(body, {percent, DKByteCountFormatter::stringFromByteCount(minSpaceToResumeSync)}), nlohmann::json::object()};
}

UserNotification UserNotification::syncingNotAllowedWithPath(const std::string& path, std::int64_t syncSizeLimit)
{
    auto title = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.title.folder.cannotBeSynced",
                                 "Folder X cannot be synced");
    auto body = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.userNotification.info.message.folder.cannotBeSynced",
                                "Folder size exceeds the X limit configured by your Orvane admin. Syncing this folder is not allowed.");
    return {fillFormat(title, {CloudPath::lastComponent(path)}),
            fillFormat(body, {DKByteCountFormatter::memoryStringFromByteCount(static_cast<std::uint64_t>(std::max<std::int64_t>(syncSizeLimit, 0)))}),
            nlohmann::json::object()};
}

UserNotification UserNotification::offlineUnableToUnsubscribe()
{
    static const std::string title =
        localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.alert.closeOpenedFiles", "Save your changes.");
    static const std::string body = localizedString(kOfflineFoldersTable, "com.orvane.offlineFolders.alert.loseProgress",
                                                    "Please save and close all open files before removing offline access.");
    return {title, body, nlohmann::json::object()};
}
