// Calls from the file-system daemon to the file-system information service.
#pragma once

#include <string_view>

// Stateless name table.
struct OVFileSystemEvent {
    static constexpr std::string_view userNotification = "filesystem_user_notification";
    static constexpr std::string_view alert = "filesystem_alert";
    static constexpr std::string_view uploadStats = "filesystem_upload_stats";
    static constexpr std::string_view status = "filesystem_status";
};
