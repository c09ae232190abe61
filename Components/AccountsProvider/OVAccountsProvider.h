// What the features that act for a user ask of the accounts: every account (a drive with its token), or
// one per user account. The application answers over the drives service; the test harness over its
// scenario.
#pragma once

#include <vector>

#include "Common/Models/Account.h"

// Thread-safe: all methods.
class OVAccountsProvider {
public:
    virtual ~OVAccountsProvider() = default;
    virtual std::vector<Account> accounts() const = 0;
    virtual std::vector<Account> uniqueAccounts() const = 0;
};
