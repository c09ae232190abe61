// Accounts of the loaded drives.
#include "Components/AccountsProvider/DKAccountsProvider.h"

#include <algorithm>
#include <set>

#include "Common/Logger/Logger.h"
#include "Services/DrivesService/DKDrivesService.h"

namespace {
void sortByDriveName(std::vector<Account>& accounts)
{
    // Names compare by character code, so "Zeta" comes before "alpha"; drives with equal names
    // come in no fixed order, as std::sort is not stable. Each account must hold a drive, since
    // the comparison dereferences it.
    std::sort(accounts.begin(), accounts.end(),
              [](const Account& left, const Account& right) { return left.drive->driveName < right.drive->driveName; });
}
}  // namespace

DKAccountsProvider::DKAccountsProvider(std::shared_ptr<DKDrivesService> drivesService)
    : m_drivesService(std::move(drivesService))
{
}

std::optional<Account> DKAccountsProvider::accountForDrive(const std::shared_ptr<Drive>& drive) const
{
    auto token = m_drivesService->readTokenForDrive(*drive);
    if (!token) {
        Logger::sharedLogger()->error("Unable to find token for account", {{"drive", drive->driveName}, {"error", token.error().message}});
        return std::nullopt;
    }
    return Account{drive, std::make_shared<Token>(std::move(*token))};
}

std::vector<Account> DKAccountsProvider::accounts() const
{
    std::vector<Account> accounts;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives())
        if (auto account = accountForDrive(drive))
            accounts.push_back(std::move(*account));
    sortByDriveName(accounts);
    return accounts;
}

std::vector<Account> DKAccountsProvider::uniqueAccounts() const
{
    std::vector<Account> accounts;
    std::set<std::string> seen;
    for (const auto& [uuid, drive] : m_drivesService->loadedDrives()) {
        auto account = accountForDrive(drive);
        // The token is checked before the key is recorded, so a drive without one does not use up
        // the place of its user account, and a later drive of the same account can still stand for
        // it.
        if (!account)
            continue;
        // Without a user id the key is the domain alone, so such drives on one domain count as one
        // account. The first drive met that has a token stands for it.
        std::string key = drive->actualDomainURLString + (drive->userId ? std::to_string(*drive->userId) : std::string());
        if (seen.insert(key).second)
            accounts.push_back(std::move(*account));
    }
    sortByDriveName(accounts);
    return accounts;
}
