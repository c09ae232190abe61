// What the preferences migrator tells the owner of the preferences when a migration raised their format
// version.
#pragma once

#include <nlohmann/json.hpp>

class OVPreferencesMigrator;

// Interface; called on the thread that runs the migration.
class OVPreferencesMigratorDelegate {
public:
    virtual ~OVPreferencesMigratorDelegate() = default;
    // The migrated dictionary, with "version" set to the highest version reached.
    virtual void migratorDidMigratePreferences(const OVPreferencesMigrator& migrator, const nlohmann::json& migrated) = 0;
};
