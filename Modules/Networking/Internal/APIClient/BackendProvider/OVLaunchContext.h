// The launch context as the network code reads it: the build type of the main bundle and the boolean
// preferences of the global external preferences file ("externalPreferences.plist" in the support
// folder), read once per context.
#pragma once

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "Modules/Networking/Internal/APIClient/BackendService/Middleware/LaunchContextProtocol.h"

// Immutable after construction: thread-safe.
class OVLaunchContext final : public LaunchContextProtocol {
public:
    static constexpr const char* kExternalPreferencesFileName = "externalPreferences.plist";

    // The process's launch context: the main bundle's build type and the external preferences file of
    // the application's support folder (an unreadable or missing file gives no preferences).
    static const std::shared_ptr<OVLaunchContext>& currentContext();
    // A context over the given values (tests, and other processes with their own sources).
    OVLaunchContext(int buildType, nlohmann::json globalPreferences);
    // A context over a preferences file: a missing or unreadable file, or one that is not a dictionary,
    // gives no preferences.
    static std::shared_ptr<OVLaunchContext> withPreferencesFile(int buildType, const std::filesystem::path& file);

    int buildType() const override { return m_buildType; }
    std::optional<bool> boolPreference(const std::string& key) const override;

private:
    // Set once in the constructor.
    const int m_buildType;
    const nlohmann::json m_globalPreferences;
};
