// The drives service and the accounts provider as the cloud-configuration service's drives.
#pragma once

#include "Components/AccountsProvider/DKAccountsProvider.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationDrives.h"
#include "Services/DrivesService/DKDrivesService.h"

// Thread-safe (both are). Holds the drives service weakly: it outlives the service.
class DKCloudConfigurationDrivesService final : public DKCloudConfigurationDrives {
public:
    explicit DKCloudConfigurationDrivesService(std::shared_ptr<DKDrivesService> drivesService)
        : m_drivesService(drivesService), m_accounts(std::make_shared<DKAccountsProvider>(std::move(drivesService)))
    {
    }
    std::vector<std::shared_ptr<Drive>> loadedDrives() override
    {
        std::vector<std::shared_ptr<Drive>> drives;
        if (auto service = m_drivesService.lock())
            for (const auto& [uuid, drive] : service->loadedDrives())
                drives.push_back(drive);
        return drives;
    }
    bool hasPendingDrives() override
    {
        auto service = m_drivesService.lock();
        return service && !service->loadedPendingDrives().empty();
    }
    std::vector<Account> uniqueAccounts() override { return m_accounts->uniqueAccounts(); }

private:
    // Set once in the constructor.
    const std::weak_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<DKAccountsProvider> m_accounts;
};
