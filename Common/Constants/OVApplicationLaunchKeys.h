// Keys of the launch options a process reads from its user defaults (launch arguments come as a hyphen,
// the key and a value).
#pragma once

// Name table; no state.
class OVApplicationLaunchKeys {
public:
    // Boolean: silent launch.
    static constexpr const char* silent = "silent";
    // Boolean: user notifications are enabled; passed to each file-system daemon as "-notificationsEnabled"
    // followed by "1" or "0".
    static constexpr const char* uiNotificationsEnabled = "notificationsEnabled";
};
