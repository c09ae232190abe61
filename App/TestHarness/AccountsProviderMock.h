// The test harness's accounts: one account per drive of the test scenario's drives scenario (the
// scenario's list, not the drives world's, so drives added or removed while the test runs do not count),
// each with a placeholder token: the drive's UUID and domain, the drive's user id or 10, the workgroup id
// "workgroupdId". Nothing is deduplicated.
#pragma once

#include <memory>
#include <vector>

#include "Components/AccountsProvider/OVAccountsProvider.h"

struct Drive;
class Scenario;

// Thread-safe: all methods (the scenario's drives are copied when made).
class AccountsProviderMock final : public OVAccountsProvider {
public:
    explicit AccountsProviderMock(const Scenario& scenario);

    // Made anew at every call.
    std::vector<Account> accounts() const override;
    // The same as accounts().
    std::vector<Account> uniqueAccounts() const override { return accounts(); }

private:
    // Set once in the constructor.
    const std::vector<std::shared_ptr<const Drive>> m_drives;
};
