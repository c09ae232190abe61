// The cloud-configuration call.
#pragma once

#include <string_view>

// Stateless name table.
struct OVCloudConfigurationEvent {
    static constexpr std::string_view loadConfigurations = "cloud_configurations_load_configurations";
};
