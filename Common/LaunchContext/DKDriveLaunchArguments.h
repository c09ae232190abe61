// The launch arguments of a drive's file-system daemon: the application's two IPC endpoints, the drive's
// id and the notifications flag, written as "-key value" pairs. Both the application (writing) and the
// daemon (reading) use this class, so the vector below is the contract between the two processes.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Value type.
struct DKDriveLaunchArguments {
    static constexpr const char* kApiEndpointKey = "apiEndpoint";
    static constexpr const char* kNotificationsEndpointKey = "notificationsEndpoint";
    static constexpr const char* kDriveIdKey = "driveId";
    static constexpr const char* kLanguagesArgument = "-AppleLanguages";

    std::string serverAPIEndpoint;
    std::string serverNotificationsEndpoint;
    std::string driveId;
    bool uiNotificationsEnabled = false;

    // Exactly 8 strings: "-apiEndpoint" value "-notificationsEndpoint" value "-driveId" value
    // "-notificationsEnabled" "1"|"0".
    std::vector<std::string> arrayRepresentation() const;
    // Reads the pairs back from a daemon's argv[1...]: none unless all three text keys are present (an
    // empty value counts as present); the flag is not read here.
    static std::optional<DKDriveLaunchArguments> launchArguments(const std::vector<std::string>& arguments);
    // The value after "-<key>", or none.
    static std::optional<std::string> valueForKey(const std::vector<std::string>& arguments, const std::string& key);
};
