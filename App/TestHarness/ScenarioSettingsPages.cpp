/*
 * Assembles the settings pages for test mode: it fills one parts structure, creates the pages from
 * it and then connects them to the cloud configuration. Some parts fall back to a mock made from
 * the scenario when the caller gives none; others are passed on as received, even when empty.
 * Actions that would leave the application, such as opening an address or restarting, are only
 * logged.
 */
#include "App/TestHarness/ScenarioSettingsPages.h"

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/AccountsProviderMock.h"
#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedProvidersFactoryMock.h"
#include "Components/Authentication/Supervisor/OVLoginSessionsSupervisorProtocol.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/DrivesSettings/OfflineFoldersProviderMock.h"
#include "Components/UIKit/TestHarness/SkippedFilesProviderMock.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/TestHarness/LogLevelUpdaterMock.h"
#include "Components/UIKit/TestHarness/PreferencesUpdaterMock.h"
#include "Components/UIKit/TestHarness/SupportMessageSenderMock.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::shared_ptr<AppSettingsPages> ScenarioSettingsPages::make(const Scenario& scenario, Mocks mocks, Logins logins)
{
    AppSettingsPages::Parts parts;
    // This has to be set before the offline folders are made, since they take their drives from
    // it. Passing false there asks for unmounted drives as well as mounted ones.
    parts.harness = mocks.drives ? std::move(mocks.drives) : DriveProviderMock::make(*scenario.drivesScenario());
    // The offline-folders page's rows over the drives the Drives page lists; the skipped-files mock moves
    // a removed drive's uploads; folders open through the file-system mock.
    parts.offlineFoldersHarness = OfflineFoldersProviderMock::make(*scenario.offlineFoldersScenario(), parts.harness->drives(false));
    parts.uploadingFilesMigrator = mocks.uploadingFilesMigrator ? std::move(mocks.uploadingFilesMigrator)
                                                                : std::make_shared<SkippedFilesProviderMock>(scenario);
    parts.folderOpener = std::move(mocks.fileSystemInteractor);
    // The drives' advanced windows over the drives scenario's hosts and connected folders.
    parts.advancedHarness = AdvancedProvidersFactoryMock::makeFromScenario(scenario);
    // One preferences mock answers the preferences and the language.
    auto preferences = std::make_shared<PreferencesUpdaterMock>(scenario);
    parts.preferencesUpdater = preferences;
    parts.languageSettings = preferences;
    parts.logLevelUpdater = std::make_shared<LogLevelUpdaterMock>(scenario);
    parts.supportLogProvider = std::make_shared<SupportMessageSenderMock>(scenario.helpScenario());
    parts.connectionMonitor = std::move(mocks.connectionMonitor);
    // Returning true reports the address as opened, although it is only logged.
    parts.urlOpener = std::make_shared<OVURLOpener>(
        [](const std::string& address) {
            Logger::sharedLogger()->info("Test harness: an address would open", {{"address", address}});
            return true;
        },
        DispatchQueue::global());
    parts.systemAlerts = std::move(mocks.systemAlerts);
    parts.accountsProvider = logins.accountsProvider ? std::move(logins.accountsProvider) : std::make_shared<AccountsProviderMock>(scenario);
    if (logins.loginSessions) {
        // The three actions hold the supervisor weakly, so the pages do not keep it alive. Once it
        // is gone, the actions do nothing.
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
        // Without a supervisor only a new sign-in gets an action; the pending sign-in and the
        // session closing keep whatever value Parts gives them by default.
        parts.startNewDriveLogin = [] { Logger::sharedLogger()->info("Test harness: new drive sign-in"); };
    }
    parts.restartApplication = [] { Logger::sharedLogger()->info("Test harness: restart asked for"); };
    parts.closeRootUIContainer = std::move(mocks.closeRootUIContainer);
    parts.onboardingTipsCenter = std::move(mocks.onboardingTipsCenter);
    parts.collaborationIntegrations = std::move(mocks.collaborationIntegrations);
    parts.uiTestsMode = true;
    // Creation takes over the parts, so every field has to be filled before this call. The cloud
    // configuration is not one of them: it is handed over afterwards, as observing it needs the
    // finished pages.
    auto pages = AppSettingsPages::create(std::move(parts));
    pages->observeCloudConfiguration(mocks.cloudConfiguration);
    return pages;
}
