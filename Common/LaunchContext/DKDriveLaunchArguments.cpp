// Writing and reading the daemon's "-key value" pairs.
#include "Common/LaunchContext/DKDriveLaunchArguments.h"

#include "Common/Constants/OVApplicationLaunchKeys.h"

std::vector<std::string> DKDriveLaunchArguments::arrayRepresentation() const
{
    auto key = [](const char* name) { return std::string("-") + name; };
    return {key(kApiEndpointKey), serverAPIEndpoint, key(kNotificationsEndpointKey), serverNotificationsEndpoint,
            key(kDriveIdKey), driveId, key(OVApplicationLaunchKeys::uiNotificationsEnabled), uiNotificationsEnabled ? "1" : "0"};
}

// The first match wins. A key that comes last has no value after it and counts as absent. Writing
// the bound as index + 1 < size also keeps an empty vector out of the loop, where size() - 1 would
// wrap around.
std::optional<std::string> DKDriveLaunchArguments::valueForKey(const std::vector<std::string>& arguments,
                                                               const std::string& key)
{
    auto wanted = "-" + key;
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index)
        if (arguments[index] == wanted)
            return arguments[index + 1];
    return std::nullopt;
}

std::optional<DKDriveLaunchArguments> DKDriveLaunchArguments::launchArguments(const std::vector<std::string>& arguments)
{
    auto driveId = valueForKey(arguments, kDriveIdKey);
    auto notifications = valueForKey(arguments, kNotificationsEndpointKey);
    auto api = valueForKey(arguments, kApiEndpointKey);
    if (!driveId || !notifications || !api)
        return std::nullopt;
    // The initialisers follow the field order of the struct: API endpoint, notifications endpoint,
    // drive id. The flag stays false whatever the arguments say; OVLaunchContext reads that key
    // itself from its own argument pairs.
    return DKDriveLaunchArguments{*api, *notifications, *driveId, false};
}
