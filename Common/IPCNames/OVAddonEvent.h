// Add-on commands that the application forwards as notifications to the daemon of the drive concerned.
#pragma once

#include <string_view>

// Stateless name table.
struct OVAddonEvent {
    static constexpr std::string_view identification = "addon_identification";
    static constexpr std::string_view startCollaboration = "addon_start_collaboration";
};
