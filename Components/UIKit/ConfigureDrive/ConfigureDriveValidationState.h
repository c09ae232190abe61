// What the configure-drive form reports about its fields, in one value, and the text the form shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class ConfigureDriveValidationState : std::uint8_t {
    exists = 0,
    invalidLength = 1,
    invalidStructure = 2,
    invalidCloudStartPath = 3,
    valid = 4,
};

// The configurer's label answer (0 valid, 1 label in use, 2 too long, 3 invalid characters) as a state;
// any other value is an invalid structure.
ConfigureDriveValidationState configureDriveValidationStateFromLabelStatus(int status);
// The error line of the state; none for valid.
std::optional<std::string> errorText(ConfigureDriveValidationState state);
