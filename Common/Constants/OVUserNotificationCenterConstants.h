// Keys and values of the payload the application attaches to its user notifications.
#pragma once

// Name table; no state.
class OVUserNotificationCenterConstants {
public:
    // Payload key of the notification's type.
    static constexpr const char* notificationType = "notificationType";
    // Payload key of an address to open when the user clicks the notification.
    static constexpr const char* notificationRedirectPath = "notificationRedirectPath";
    // Type value of the skipped-files notification.
    static constexpr const char* notificationTypeSkippedFiles = "skippedFiles";
};
