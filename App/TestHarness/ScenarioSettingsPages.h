// The test harness's settings tab: the settings window's pages over the test scenario instead of the
// application's services. The Drives and Offline folders pages list the scenario's drives and folders
// ("drivesScenario", "offlineFoldersScenario": the drive provider and offline folders mocks, the
// skipped-files mock moving a removed drive's uploads) and act on them; a drive's advanced window shows
// the drives scenario's hosts and connected folders and its "advanced" world (its connection details
// where that world or the cloud-configuration mock offers the appliance); their logins (a new drive, a
// pending drive's "Connect") start through the harness's login sessions supervisor; the Preferences and
// Help pages answer from the scenario ("preferencesScenario"; "helpScenario" for debug logging) and drop
// every change; contact support answers from "helpScenario" and has an account while the scenario lists
// a drive; the connection, the cloud configuration and the onboarding tips are the run's mocks. Nothing
// reaches the network, a mount or the user's settings, and no address is opened.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Common/Models/Drive.h"
#include "PartnerIntegrations/Integration.h"

class AlertDisplay;
class AppSettingsPages;
class DriveFolderOpening;
class DriveProviderMock;
class UploadingFilesMigrating;
class DKCloudConfigurationUpdatesNotifierProtocol;
class OnboardingTipsCenter;
class OVAccountsProvider;
class OVConnectionMonitorProtocol;
class OVLoginSessionsSupervisorProtocol;
class Scenario;

// Stateless. Main queue.
class ScenarioSettingsPages {
public:
    struct Mocks {
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfiguration;  // none: offline folders allowed
        std::shared_ptr<OnboardingTipsCenter> onboardingTipsCenter;                       // none: no tips
        std::shared_ptr<AlertDisplay> systemAlerts;
        std::function<void()> closeRootUIContainer;
        std::shared_ptr<DriveProviderMock> drives;  // the drives world; none: one made from the scenario
        // What the configure-drive dialog's co-editing options offer (none: no app).
        std::function<std::vector<partnerkit::Integration>(const Drive&)> collaborationIntegrations;
        // The drives tab's uploading-files migrator (none: a skipped-files mock over the scenario).
        std::shared_ptr<UploadingFilesMigrating> uploadingFilesMigrator;
        // Opens the drives' folders (none: the application's opener).
        std::shared_ptr<DriveFolderOpening> fileSystemInteractor;
    };
    // Who answers the pages' logins and the help tab's accounts.
    struct Logins {
        std::shared_ptr<OVLoginSessionsSupervisorProtocol> loginSessions;  // none: a login only logs
        std::shared_ptr<OVAccountsProvider> accountsProvider;               // none: one over the scenario
    };
    static std::shared_ptr<AppSettingsPages> make(const Scenario& scenario, Mocks mocks, Logins logins = {});
};
