// The accounts (a drive with its token) of the loaded drives, for the services and windows that act for
// a user: all of them, or one per user account (actual domain and user id).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Common/Models/Account.h"
#include "Components/AccountsProvider/OVAccountsProvider.h"

class DKDrivesService;

// Thread-safe: all methods (reads of the drives service).
class DKAccountsProvider final : public OVAccountsProvider {
public:
    explicit DKAccountsProvider(std::shared_ptr<DKDrivesService> drivesService);

    // None (logged) when the drive has no readable token.
    std::optional<Account> accountForDrive(const std::shared_ptr<Drive>& drive) const;
    // Every loaded drive with a token, by drive name.
    std::vector<Account> accounts() const override;
    // One account per actual domain and user id, by drive name.
    std::vector<Account> uniqueAccounts() const override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
};
