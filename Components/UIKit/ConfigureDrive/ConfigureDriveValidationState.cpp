#include "Components/UIKit/ConfigureDrive/ConfigureDriveValidationState.h"

#include "Platform/Localization/LocalizedStrings.h"

ConfigureDriveValidationState configureDriveValidationStateFromLabelStatus(int status)
{
    switch (status) {
    case 0: return ConfigureDriveValidationState::valid;
    case 1: return ConfigureDriveValidationState::exists;
    case 2: return ConfigureDriveValidationState::invalidLength;
    default: return ConfigureDriveValidationState::invalidStructure;
    }
}

std::optional<std::string> errorText(ConfigureDriveValidationState state)
{
    static const std::string exists =
        localizedString("ConfigureDrive", "com.orvane.configureDrive.errors.exists", "Drive with given label already exists");
    static const std::string invalidLength =
        localizedString("ConfigureDrive", "com.orvane.configureDrive.errors.invalidLength", "Drive label is too long");
    static const std::string invalidStructure =
        localizedString("ConfigureDrive", "com.orvane.configureDrive.errors.invalidStructure", "Invalid drive label");
    static const std::string invalidCloudStartPath = localizedString(
        "ConfigureDrive", "com.orvane.configureDrive.errors.invalidCloudStartPath", "The specified cloud start path doesn't exist");
    switch (state) {
    case ConfigureDriveValidationState::exists: return exists;
    case ConfigureDriveValidationState::invalidLength: return invalidLength;
    case ConfigureDriveValidationState::invalidStructure: return invalidStructure;
    case ConfigureDriveValidationState::invalidCloudStartPath: return invalidCloudStartPath;
    case ConfigureDriveValidationState::valid: break;
    }
    return std::nullopt;
}
