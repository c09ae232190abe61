// The catalogue, the migrator and the per-account co-editing migration.
#include <algorithm>

#include "Common/Logger/DKLogger.h"
#include "Common/UserInfo/OVPreferencesKeys.h"
#include "Components/UserPreferences/Migration/OVPreferencesMigrator.h"
#include "Platform/Dispatch/Mutex.h"

Expected<nlohmann::json> CollaborationSettingsPerAccountMigration::migrate(nlohmann::json dictionary) const
{
    // Anything that is not an object becomes an empty one, because the JSON library throws when a
    // key is erased from another type.
    if (!dictionary.is_object())
        dictionary = nlohmann::json::object();
    nlohmann::json old;
    if (auto found = dictionary.find(OVPreferencesKeys::collaborationSettings); found != dictionary.end()) {
        // The value is moved out before the erase, which invalidates the iterator. The old key is
        // gone from here on, whichever return is taken below.
        old = std::move(*found);
        dictionary.erase(found);
    }
    // An absent key leaves old as null, so it takes this return as well.
    if (!old.is_object() || old.empty())
        return dictionary;
    auto enabled = old.find("collaborationEnabled");
    auto options = old.find("collaborationOptions");
    // The types must match exactly: a flag stored as the number 1 is not a boolean, so the whole
    // old set is dropped.
    if (enabled == old.end() || !enabled->is_boolean() || options == old.end() || !options->is_object()) {
        DKLogError("Failed to decode legacy collaboration settings.", nlohmann::json::object());
        return dictionary;
    }
    // The new settings: co-editing on whatever the old flag said, the old options, no preferred integration.
    nlohmann::json settings = {{"collaborationEnabled", true}, {"collaborationOptions", *options}};
    // With no account keys the entry is written as an empty object, not left out.
    nlohmann::json perAccount = nlohmann::json::object();
    for (const auto& key : m_keys)
        perAccount[key] = settings;
    dictionary[OVPreferencesKeys::collaborationSettings] = std::move(perAccount);
    return dictionary;
}

std::shared_ptr<const CollaborationSettingsPerAccountMigration> OVPreferencesMigrations::collaborationSettingsPerAccount() const
{
    // The lock covers the building too, so two threads asking first at the same time get the same
    // instance.
    MutexLock lock(m_mutex);
    if (!m_collaborationSettingsPerAccount) {
        std::set<std::string> keys;
        for (const auto& account : m_accounts)
            if (account.drive)
                keys.insert(account.drive->userAtDomain());
        m_collaborationSettingsPerAccount = std::make_shared<CollaborationSettingsPerAccountMigration>(std::move(keys));
    }
    return m_collaborationSettingsPerAccount;
}

std::vector<std::shared_ptr<const PreferencesMigration>> OVPreferencesMigrations::migrations() const
{
    return {collaborationSettingsPerAccount()};
}

OVPreferencesMigrator::OVPreferencesMigrator(const OVPreferencesMigrations& migrations,
                                             std::weak_ptr<OVPreferencesMigratorDelegate> delegate)
    : OVPreferencesMigrator(migrations.migrations(), std::move(delegate))
{
}

OVPreferencesMigrator::OVPreferencesMigrator(std::vector<std::shared_ptr<const PreferencesMigration>> migrations,
                                             std::weak_ptr<OVPreferencesMigratorDelegate> delegate)
    : m_migrations(std::move(migrations)), m_delegate(std::move(delegate))
{
    // Null entries must go before the sort, whose comparison dereferences both sides.
    std::erase(m_migrations, nullptr);
    std::stable_sort(m_migrations.begin(), m_migrations.end(),
                     [](const auto& a, const auto& b) { return a->version() < b->version(); });
}

Status OVPreferencesMigrator::migrateFrom(const nlohmann::json& dictionary) const
{
    nlohmann::json working = dictionary.is_object() ? dictionary : nlohmann::json::object();
    int start = -1;
    auto version = working.find(OVPreferencesKeys::versionKey);
    // A version stored as text, such as "1", is not an integer, so it counts as -1 and every
    // migration above -1 runs.
    if (version != working.end() && version->is_number_integer())
        start = version->get<int>();
    else
        working[OVPreferencesKeys::versionKey] = -1;
    int current = start;
    for (const auto& migration : m_migrations) {
        // The comparison uses the version reached so far, not the starting one. From version 1,
        // two migrations of version 2 would lead to the first running and the second being
        // skipped.
        if (current >= migration->version())
            continue;
        // Only the working copy is handed over, so a failure leaves the caller's dictionary
        // untouched.
        working = TRY(migration->migrate(std::move(working)));
        current = migration->version();
    }
    // Starting at 1 with a migration of version 2, current becomes 2 and the result is stamped 2.
    // Starting at 2 nothing runs and the delegate hears nothing. A delegate that no longer exists
    // is not an error: the result is dropped and the status is still success.
    if (current > start) {
        working[OVPreferencesKeys::versionKey] = current;
        if (auto delegate = m_delegate.lock())
            delegate->migratorDidMigratePreferences(*this, working);
    }
    return {};
}
