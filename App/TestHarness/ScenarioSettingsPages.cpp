#include "App/TestHarness/ScenarioSettingsPages.h"

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/AccountsProviderMock.h"
#include "Common/Logger/Logger.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/OVBandwidthThrottling.h"
#include "Common/UserInfo/OVProxySettings.h"
#include "Components/AdvancedSettings/AdvancedSettingsHarness.h"
#include "Components/Authentication/Supervisor/OVLoginSessionsSupervisorProtocol.h"
#include "Components/DrivesSettings/DrivesSettingsHarness.h"
#include "Components/Help/HelpScenarioSupportLogsProvider.h"
#include "Components/Preferences/InMemoryLanguageSettings.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// The preferences the scenario's pages start from, in memory.
std::shared_ptr<OVPreferencesUpdater> preferencesUpdater(const nlohmann::json& helpScenario, const nlohmann::json& preferencesScenario)
{
    auto preferences = DKUserPreferences::defaultPreferences();
    preferences["debuglogging"] = HelpScenarioSupportLogsProvider::logsEnabled(helpScenario);
    auto store = std::make_shared<DKUserPreferences>(std::make_shared<DKUserPreferencesInMemoryStorage>(preferences), nullptr);
    auto updater = std::make_shared<OVPreferencesUpdater>(nullptr, nullptr, store, nullptr);
    if (!preferencesScenario.is_object())
        return updater;
    if (auto proxy = preferencesScenario.find("proxySettings"); proxy != preferencesScenario.end())
        if (auto settings = OVProxySettings::fromJson(*proxy))
            updater->updateProxySettings(*settings);
    if (auto limits = preferencesScenario.find("bandwidthThrottling"); limits != preferencesScenario.end())
        if (auto throttling = OVBandwidthThrottling::fromJson(*limits))
            updater->updateBandwidthThrottling(*throttling);
    return updater;
}

// The world's configured drives (the harness answers at once).
AdvancedSettingsHarness::Drives configuredDrives(const std::shared_ptr<DrivesSettingsHarness>& world)
{
    AdvancedSettingsHarness::Drives listed;
    if (!world)
        return listed;
    world->drivesProvider()->load({100, 0}, [&listed](const auto& sections, const auto&) {
        for (const auto& section : sections)
            for (const auto& item : section)
                if (item.drive)
                    listed.push_back(item.drive);
    });
    return listed;
}

}  // namespace

std::shared_ptr<AppSettingsPages> ScenarioSettingsPages::make(const OVTestScenario& scenario, Mocks mocks, Logins logins)
{
    AppSettingsPages::Parts parts;
    parts.harness = mocks.drives ? std::move(mocks.drives)
                                 : DrivesSettingsHarness::make(scenario.subScenario("drivesScenario"), scenario.subScenario("offlineFoldersScenario"));
    // The drives' advanced windows over the drives scenario's "advanced" world, for the same drives.
    const auto& drives = scenario.subScenario("drivesScenario");
    auto advanced = drives.is_object() && drives.contains("advanced") ? drives["advanced"] : nlohmann::json();
    parts.advancedHarness = AdvancedSettingsHarness::make(advanced, [world = std::weak_ptr<DrivesSettingsHarness>(parts.harness)] {
        return configuredDrives(world.lock());
    });
    parts.preferencesUpdater = preferencesUpdater(scenario.subScenario("helpScenario"), scenario.subScenario("preferencesScenario"));
    parts.languageSettings = std::make_shared<InMemoryLanguageSettings>();
    parts.supportLogProvider = std::make_shared<HelpScenarioSupportLogsProvider>(scenario.subScenario("helpScenario"));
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
