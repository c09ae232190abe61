// A notification for the user: title, body and user information ("notificationType",
// "notificationRedirectPath"). Immutable value; the factories give the application's standard texts.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

// Value type.
struct UserNotification {
    std::string title;
    std::string body;
    nlohmann::json userInfo = nlohmann::json::object();

    // "Unable to sync file." (0 or 1) or "Unable to sync X files.", with "notificationType": "skippedFiles".
    static UserNotification unableToSyncFilesWithNumberOfSkippedFiles(std::size_t count);
    // "Unable to connect drive." / "No access token found in Keychain."
    static UserNotification noAccessTokenFoundDriveUnmounted();
};
