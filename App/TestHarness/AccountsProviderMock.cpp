/*
 * Turns the scenario's drives into accounts with placeholder tokens. The list of drives is taken
 * at construction, so the scenario must have a drives scenario by then: its pointer is
 * dereferenced without a check.
 */
#include "App/TestHarness/AccountsProviderMock.h"

#include "Components/UIKit/TestHarness/Scenario.h"

namespace {

constexpr const char* kPlaceholderToken = "dummy";  // a stand-in, never a secret
constexpr std::uint64_t kDefaultUserId = 10;

}  // namespace

AccountsProviderMock::AccountsProviderMock(const Scenario& scenario) : m_drives(scenario.drivesScenario()->drives) {}

std::vector<Account> AccountsProviderMock::accounts() const
{
    std::vector<Account> accounts;
    for (const auto& drive : m_drives) {
        auto token = std::make_shared<Token>(Token{.UUID = drive->driveUUID,
                                                   .accessToken = kPlaceholderToken,
                                                   .domain = drive->domainURLString,
                                                   .refreshToken = kPlaceholderToken,
                                                   .userId = drive->userId.value_or(kDefaultUserId),
                                                   .workgroupID = "workgroupdId"});
        // Each account gets its own copy of the drive, so a caller that changes it affects neither
        // the stored drives nor later calls.
        accounts.push_back({std::make_shared<Drive>(*drive), std::move(token)});
    }
    return accounts;
}
