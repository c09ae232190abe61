#include "App/TestHarness/ScenarioSettingsPages.h"

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/AccountsProviderMock.h"
#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedSettingsHarness.h"
#include "Components/Authentication/Supervisor/OVLoginSessionsSupervisorProtocol.h"
#include "Components/DrivesSettings/DrivesSettingsHarness.h"
#include "Components/Preferences/InMemoryLanguageSettings.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/TestHarness/SupportMessageSenderMock.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/TestHarness/SettingsWindowHarness.h"

namespace {

// The world's configured drives (the harness answers at once).
AdvancedSettingsHarness::Drives configuredDrives(const std::shared_ptr<DrivesSettingsHarness>& world)
{
    AdvancedSettingsHarness::Drives listed;
    if (world)
        for (const auto& item : world->listedDrives())
            listed.push_back(item.drive);
    return listed;
}

}  // namespace

std::shared_ptr<AppSettingsPages> ScenarioSettingsPages::make(const OVTestScenario& scenario, Mocks mocks, Logins logins)
{
    AppSettingsPages::Parts parts;
    parts.harness = mocks.drives ? std::move(mocks.drives)
                                 : DrivesSettingsHarness::make(*scenario.drivesScenario(), *scenario.offlineFoldersScenario());
    // The drives' advanced windows over the drives scenario's "advanced" world, for the same drives.
    parts.advancedHarness = AdvancedSettingsHarness::make(scenario.drivesScenario()->advanced, [world = std::weak_ptr<DrivesSettingsHarness>(parts.harness)] {
        return configuredDrives(world.lock());
    });
    parts.preferencesUpdater =
        SettingsWindowHarness::preferencesUpdater(scenario);
    parts.languageSettings = std::make_shared<InMemoryLanguageSettings>();
    parts.supportLogProvider = std::make_shared<SupportMessageSenderMock>(scenario.helpScenario());
    parts.connectionMonitor = std::move(mocks.connectionMonitor);
    parts.urlOpener = std::make_shared<OVURLOpener>(
        [](const std::string& address) {
            Logger::sharedLogger()->info("Test harness: an address would open", {{"address", address}});
            return true;
        },
        DispatchQueue::global());
    parts.systemAlerts = std::move(mocks.systemAlerts);
    parts.accountsProvider = logins.accountsProvider ? std::move(logins.accountsProvider) : std::make_shared<AccountsProviderMock>(scenario);
    if (logins.loginSessions) {
        std::weak_ptr<OVLoginSessionsSupervisorProtocol> sessions = logins.loginSessions;
        parts.startNewDriveLogin = [sessions] {
            if (auto supervisor = sessions.lock())
                supervisor->startNewDriveLoginSession();
        };
        parts.startPendingDriveLogin = [sessions](const PendingDrive& pendingDrive) {
            if (auto supervisor = sessions.lock())
                supervisor->startPendingDriveLoginSession(pendingDrive);
        };
        parts.closeLoginSession = [sessions](const std::string& driveID) {
            if (auto supervisor = sessions.lock())
                supervisor->closeSession(driveID);
        };
    } else {
        parts.startNewDriveLogin = [] { Logger::sharedLogger()->info("Test harness: new drive sign-in"); };
    }
    parts.restartApplication = [] { Logger::sharedLogger()->info("Test harness: restart asked for"); };
    parts.closeRootUIContainer = std::move(mocks.closeRootUIContainer);
    parts.onboardingTipsCenter = std::move(mocks.onboardingTipsCenter);
    parts.collaborationIntegrations = std::move(mocks.collaborationIntegrations);
    parts.uiTestsMode = true;
    auto pages = AppSettingsPages::create(std::move(parts));
    pages->observeCloudConfiguration(mocks.cloudConfiguration);
    return pages;
}
