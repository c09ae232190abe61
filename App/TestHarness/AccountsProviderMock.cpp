#include "App/TestHarness/AccountsProviderMock.h"

#include "Components/UIKit/TestHarness/OVTestScenario.h"

namespace {

constexpr const char* kPlaceholderToken = "dummy";  // a stand-in, never a secret
constexpr std::uint64_t kDefaultUserId = 10;

nlohmann::json scenarioDrives(const OVTestScenario& scenario)
{
    const auto& drives = scenario.subScenario("drivesScenario");
    auto found = drives.find("drives");
    return found != drives.end() && found->is_array() ? *found : nlohmann::json::array();
}

}  // namespace

AccountsProviderMock::AccountsProviderMock(const OVTestScenario& scenario) : m_drives(scenarioDrives(scenario)) {}

std::vector<Account> AccountsProviderMock::accounts() const
{
    std::vector<Account> accounts;
    for (const auto& json : m_drives) {
        auto drive = Drive::decodeFrom(json);
        if (!drive)
            continue;
        auto token = std::make_shared<Token>(Token{.UUID = (*drive)->driveUUID,
                                                   .accessToken = kPlaceholderToken,
                                                   .domain = (*drive)->domainURLString,
                                                   .refreshToken = kPlaceholderToken,
                                                   .userId = (*drive)->userId.value_or(kDefaultUserId),
                                                   .workgroupID = "workgroupdId"});
        accounts.push_back({*drive, std::move(token)});
    }
    return accounts;
}
