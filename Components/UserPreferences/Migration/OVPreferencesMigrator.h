// Passes the preferences dictionary through the migrations newer than its "version", in ascending
// version order, and hands the result, stamped with the highest version reached, to its delegate.
#pragma once

#include <memory>
#include <vector>

#include "Common/UserInfo/OVPreferencesMigratorDelegate.h"
#include "Components/UserPreferences/Migration/OVPreferencesMigrations.h"
#include "Platform/Error.h"

// Built, used once and dropped at start; migrateFrom runs on the caller's thread.
class OVPreferencesMigrator {
public:
    // The catalogue's migrations, stably sorted by version. The delegate is held weakly.
    OVPreferencesMigrator(const OVPreferencesMigrations& migrations, std::weak_ptr<OVPreferencesMigratorDelegate> delegate);
    OVPreferencesMigrator(std::vector<std::shared_ptr<const PreferencesMigration>> migrations,
                          std::weak_ptr<OVPreferencesMigratorDelegate> delegate);

    // Runs every migration above the dictionary's version ("version" missing or not an integer: -1).
    // A failing migration stops the run: its error is returned, nothing later runs, the delegate is not
    // told. When the version rose, the delegate (if it still exists) gets the migrated dictionary.
    [[nodiscard]] Status migrateFrom(const nlohmann::json& dictionary) const;

    const std::vector<std::shared_ptr<const PreferencesMigration>>& migrations() const { return m_migrations; }

private:
    // Set once in the constructor.
    std::vector<std::shared_ptr<const PreferencesMigration>> m_migrations;
    const std::weak_ptr<OVPreferencesMigratorDelegate> m_delegate;
};
