// What the cloud-configuration service reads of the drives service: the loaded drives, whether a drive
// still waits for its login, and one account per actual domain and user id.
#pragma once

#include <memory>
#include <vector>

#include "Common/Models/Account.h"
#include "Common/Models/Drive.h"

// Thread-safe: all methods.
class DKCloudConfigurationDrives {
public:
    virtual ~DKCloudConfigurationDrives() = default;
    // In the drives service's order.
    virtual std::vector<std::shared_ptr<Drive>> loadedDrives() = 0;
    virtual bool hasPendingDrives() = 0;
    // One account per actual domain URL and user id of the loaded drives (with a readable token).
    virtual std::vector<Account> uniqueAccounts() = 0;
};
