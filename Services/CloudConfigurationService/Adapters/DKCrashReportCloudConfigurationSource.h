// The accounts and their cloud configurations as the crash-report configurator reads them.
#pragma once

#include <algorithm>
#include <memory>

#include "Common/Logger/CrashReport/CrashReportConfigurator.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"

// Thread-safe (reads of the drives and the service). Holds the service weakly.
class DKCrashReportCloudConfigurationSource final : public CrashReportAccountsSource {
public:
    DKCrashReportCloudConfigurationSource(std::shared_ptr<DKCloudConfigurationDrives> drives,
                                          std::weak_ptr<DKCloudConfigurationService> service)
        : m_drives(std::move(drives)), m_service(std::move(service))
    {
    }
    std::vector<CrashReportAccountSummary> uniqueAccounts() override
    {
        auto accounts = sortedAccounts();
        std::vector<CrashReportAccountSummary> summaries;
        for (const auto& account : accounts)
            summaries.push_back({account.drive->username, account.drive->domainURLString});
        return summaries;
    }
    // The "sentrySampleRateMac" of the account's stored configuration (0 when it lacks the key).
    std::optional<double> crashReportSampleRateFor(const CrashReportAccountSummary& summary) override
    {
        auto service = m_service.lock();
        if (!service)
            return std::nullopt;
        for (const auto& account : sortedAccounts())
            if (account.drive->username == summary.username && account.drive->domainURLString == summary.domainURLString)
                if (auto configuration = service->cloudConfigurationFor(account))
                    return configuration->sentrySampleRate();
        return std::nullopt;
    }

private:
    std::vector<Account> sortedAccounts()
    {
        auto accounts = m_drives->uniqueAccounts();
        std::erase_if(accounts, [](const Account& account) { return !account.drive; });
        std::stable_sort(accounts.begin(), accounts.end(),
                         [](const Account& a, const Account& b) { return a.drive->driveName < b.drive->driveName; });
        return accounts;
    }

    // Set once in the constructor.
    const std::shared_ptr<DKCloudConfigurationDrives> m_drives;
    const std::weak_ptr<DKCloudConfigurationService> m_service;
};
