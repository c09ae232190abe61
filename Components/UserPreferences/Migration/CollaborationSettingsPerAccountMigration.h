// Version 2 of the preferences: co-editing settings used to be one set for the whole application and are
// now kept per account, so the single old set is copied to every known account, with co-editing on.
#pragma once

#include <set>
#include <string>

#include "Components/UserPreferences/Migration/PreferencesMigration.h"

// Immutable value; thread-safe.
class CollaborationSettingsPerAccountMigration final : public PreferencesMigration {
public:
    static constexpr int kVersion = 2;

    // keys: the account keys (user-at-domain texts) that get the settings.
    explicit CollaborationSettingsPerAccountMigration(std::set<std::string> keys) : m_keys(std::move(keys)) {}

    int version() const override { return kVersion; }
    // Removes "collaborationSettings"; when it held a non-empty dictionary that decodes as the old
    // settings ("collaborationEnabled" flag and "collaborationOptions" dictionary, both required), maps
    // every key to new settings {"collaborationEnabled": true, "collaborationOptions": the old options}.
    // Old settings that do not decode are logged ("Failed to decode legacy collaboration settings.") and
    // dropped.
    [[nodiscard]] Expected<nlohmann::json> migrate(nlohmann::json dictionary) const override;

    const std::set<std::string>& keys() const { return m_keys; }

private:
    // Set once in the constructor.
    const std::set<std::string> m_keys;
};
