// The catalogue of the preferences migrations, built from the signed-in accounts.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Common/Models/Account.h"
#include "Components/UserPreferences/Migration/CollaborationSettingsPerAccountMigration.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards the migration computed on first access).
class OVPreferencesMigrations {
public:
    explicit OVPreferencesMigrations(std::vector<Account> accounts) : m_accounts(std::move(accounts)) {}

    // Made on first access from the accounts' keys (drive's userAtDomain; accounts without a drive are
    // skipped), then kept.
    std::shared_ptr<const CollaborationSettingsPerAccountMigration> collaborationSettingsPerAccount() const;
    // Every migration, in catalogue order.
    std::vector<std::shared_ptr<const PreferencesMigration>> migrations() const;

private:
    // Set once in the constructor.
    const std::vector<Account> m_accounts;
    mutable Mutex m_mutex;
    mutable std::shared_ptr<const CollaborationSettingsPerAccountMigration> m_collaborationSettingsPerAccount GUARDED_BY(m_mutex);
};
