#include "App/Notifications/UserNotification.h"

#include "Platform/Localization/LocalizedStrings.h"

UserNotification UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(std::size_t count)
{
    UserNotification notification;
    if (count < 2) {
        notification.title = localizedString("SkippedFiles", "com.orvane.skippedFiles.userNotification.error.title.unableToSyncFile",
                                             "Unable to sync file.");
    } else {
        auto format = localizedString("SkippedFiles", "com.orvane.skippedFiles.userNotification.error.title.unableToSyncFiles",
                                      "Unable to sync X files.");
        auto at = format.find('X');
        notification.title = at == std::string::npos ? format : format.replace(at, 1, std::to_string(count));
    }
    notification.body = localizedString("SkippedFiles", "com.orvane.skippedFiles.userNotification.error.information.unableToSync",
                                        "View skipped files for details.");
    notification.userInfo = {{"notificationType", "skippedFiles"}};
    return notification;
}

UserNotification UserNotification::noAccessTokenFoundDriveUnmounted()
{
    return {localizedString("Drives", "com.orvane.drives.alert.connection.failed", "Unable to connect drive."),
            localizedString("Permission", "com.orvane.permission.alert.accessToken.notFound",
                            "No access token found in Keychain."),
            nlohmann::json::object()};
}
