// The test harness's user notifications: every notification the application posts, filled with fixed
// mock values, in the notification walk's order (drives, skipped files, sync, upload, remote actions,
// locking, copy link, copy direct link, connected folders). Made by the notifications' own factories.
#pragma once

#include <string>
#include <vector>

#include "App/Notifications/UserNotification.h"

struct HarnessNotification {
    std::string group;
    UserNotification notification;
};

// Stateless. Main queue (the texts are read from the process's catalogue when the list is made).
class HarnessNotificationCatalogue {
public:
    static const std::vector<std::string>& groups();
    static std::vector<HarnessNotification> notifications();
};
