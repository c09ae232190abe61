// Assembles the settings tab of the main window from the application's services: the settings window as
// a page (Preferences over the preferences updater and the language settings, Help with contact support
// over the support-log pipeline) with the Drives page over the drive connector, remover and drives
// service, and the Offline folders page over the offline service.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Common/Models/Drive.h"
#include "Components/AdvancedSettings/ConnectedFolderPicker.h"
#include "Components/Preferences/CollaborationPreferencesViewModel.h"

#include <QPointer>
#include <QWidget>

class AdvancedProvidersFactoryMock;
class AdvancedWindowFlow;
class ConnectedFolderPickerDialog;
class AlertDisplay;
class BannerAlertCenter;
class DKCloudConfigurationUpdatesNotifierProtocol;
class DKCloudConfigurationUpdatesObserver;
class ConfigureDrivePresenter;
class DKDriveConfigurer;
class DKDriveConnector;
class DKDriveHosts;
class DKDriveRemover;
class UploadingFilesMigrating;
class DKDrivesService;
class DKOfflineFoldersProvider;
class DKOfflineService;
class DrivesDependencies;
class DrivesFlowController;
class HostsDependencies;
class ManageOfflineFoldersFlowController;
class QtRootUIContainer;
class DriveFolderOpening;
class DriveProviderMock;
class OfflineFoldersProviderMock;
struct DrivesListItem;
class OfflineFoldersEntry;
template <typename Model>
class Provider;
class DrivesServiceDrivesProvider;
class OfflineFoldersListProvider;
class OnboardingTipsCenter;
class OVAccountsProvider;
class OVConnectionMonitorProtocol;
class OVLanguageSettingsProtocol;
class OVListenersDispatcher;
class OVUILogLevelUpdater;
class OVUIPreferencesUpdater;
class OVSupportLogsProviderProtocol;
class OVURLOpener;
class UnsyncedFilesCounting;
struct PendingDrive;
class RefreshNotifier;
class PreferencesTabBarFlowController;
class SettingsWindow;

// Main queue only. Owner: the application's user interface; every settings window it makes holds it.
class AppSettingsPages : public std::enable_shared_from_this<AppSettingsPages> {
public:
    struct Parts {
        std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater;
        std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater;  // the help tab's debug logging
        std::shared_ptr<OVLanguageSettingsProtocol> languageSettings;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKDriveRemover> driveRemover;
        std::shared_ptr<UploadingFilesMigrating> uploadingFilesMigrator;  // none: a removal cannot keep waiting uploads
        std::shared_ptr<UnsyncedFilesCounting> unsyncedFilesCounter;  // none: removals and disconnections never ask
        std::shared_ptr<DKDriveConfigurer> driveConfigurer;        // none: a save answers an error
        std::shared_ptr<DKOfflineService> offlineService;          // none: no offline-folders page
        std::shared_ptr<DKOfflineFoldersProvider> offlineFolders;  // none: no offline-folders page
        std::shared_ptr<DKDriveHosts> driveHosts;                  // none: no hosts in the advanced window
        std::shared_ptr<OVSupportLogsProviderProtocol> supportLogProvider;
        // Whether contact support has an account to send for (none: whether drives are listed).
        std::shared_ptr<OVAccountsProvider> accountsProvider;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<OVURLOpener> urlOpener;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<AlertDisplay> systemAlerts;  // the forced eject and the configure-drive dialog
        std::function<void()> startNewDriveLogin;
        // A pending drive's "Connect" (with the harness, the pending drive of the row's identifier, name and domain).
        std::function<void(const PendingDrive&)> startPendingDriveLogin;
        std::function<void(const std::string& driveID)> closeLoginSession;  // a drive or pending drive went away
        std::function<void()> restartApplication;
        std::function<void()> closeRootUIContainer;
        std::shared_ptr<OnboardingTipsCenter> onboardingTipsCenter;  // none: no tips
        // The drive's partner integrations, which the configure-drive dialog's co-editing options offer
        // (none: the options show that no app can co-edit).
        CollaborationPreferencesViewModel::IntegrationsForDrive collaborationIntegrations;
        bool uiTestsMode = false;
        // The test harness's drives and offline folders (the scenario's world) in place of the drives,
        // offline and configurer services above; with it, the drives' advanced windows come from
        // `advancedHarness` (none: no advanced window), the appliance available where that world or the
        // cloud configuration says so.
        std::shared_ptr<DriveProviderMock> harness;
        std::shared_ptr<AdvancedProvidersFactoryMock> advancedHarness;
        // With the harness: the offline-folders page's list and manager (none: no offline-folders page).
        std::shared_ptr<OfflineFoldersProviderMock> offlineFoldersHarness;
        // Opens a drive's folder in the file manager (none: the application's opener).
        std::shared_ptr<DriveFolderOpening> folderOpener;
    };

    static std::shared_ptr<AppSettingsPages> create(Parts parts);
    ~AppSettingsPages();

    // The settings tab's flow with the Drives page (and the offline-folders page while the offline
    // service exists); the main tab bar's flow makes it on the first use of the settings tab.
    std::shared_ptr<PreferencesTabBarFlowController> makePreferencesTabBarFlowController();
    // The settings tab bar over a new such flow in a window of its own (or a page of the parent).
    SettingsWindow* makeSettingsWindow(QWidget* parent);
    // The container of the main user interface the pages live in (it must outlive them); the pages' flows
    // close it.
    void setRootUIContainer(QtRootUIContainer* container);
    // Whether the cloud configuration allows offline folders; every window made before and after follows.
    void setOfflineFoldersAllowed(bool allowed);
    // Follows the accounts' cloud configurations: the offline-folders page shows while one of them lets
    // users mark folders for offline access, and an update that lets the localization be reset sets the
    // language settings to English. Any queue.
    void observeCloudConfiguration(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier);

    // A cloud configuration changed: each open advanced window shows or hides its connection details.
    void cloudConfigurationUpdated();

    // The connected-folder picker over the mounted drives, as its own window (the file manager's connect
    // action): `picked` gets the chosen drive and folder inside its volume, never a cancel; nothing while
    // the picker is already shown.
    void showConnectedFolderPicker(const std::string& message, const std::string& prompt,
                                   std::function<void(std::shared_ptr<const Drive> drive, std::string folderInVolume)> picked);

    bool offlineFoldersAllowed() const { return m_offlineFoldersAllowed; }
    // The tips the main tab bar offers beside the pages' own.
    const std::shared_ptr<OnboardingTipsCenter>& onboardingTipsCenter() const { return m_parts.onboardingTipsCenter; }
    const std::shared_ptr<DrivesServiceDrivesProvider>& drivesProvider() const { return m_drivesProvider; }

private:
    explicit AppSettingsPages(Parts parts);
    QWidget* makeDrivesPage(QWidget* parent);
    QWidget* makeOfflineFoldersPage(QWidget* parent);
    std::shared_ptr<DriveFolderOpening> folderOpener() const;
    // A drive's advanced window (connection details, connected folders), made by the drives page's flow.
    std::unique_ptr<AdvancedWindowFlow> makeAdvancedWindow(const std::shared_ptr<Drive>& drive);
    // What the connected-folder pickers ask: the mounted drives, the connected folders, the configuration.
    ConnectedFolderPicker::Collaborators connectedFolderPickerCollaborators() const;

    // Set once in create().
    Parts m_parts;
    std::shared_ptr<DrivesServiceDrivesProvider> m_drivesProvider;
    std::shared_ptr<OfflineFoldersListProvider> m_offlineFoldersProvider;
    // What the pages list: the providers above, or the harness's.
    std::shared_ptr<Provider<OfflineFoldersEntry>> m_offlineFoldersList;
    // The drives page's and the advanced windows' services: the application's, or the harness's.
    std::shared_ptr<DrivesDependencies> m_drivesDependencies;
    std::shared_ptr<HostsDependencies> m_hostsDependencies;
    std::shared_ptr<ConfigureDrivePresenter> m_configureDrive;
    std::shared_ptr<DrivesFlowController> m_flow;
    std::shared_ptr<ManageOfflineFoldersFlowController> m_manageOfflineFoldersFlowController;
    std::shared_ptr<DKCloudConfigurationUpdatesObserver> m_configurationObserver;  // the notifier holds it weakly
    std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> m_configurations;  // none: no appliance, folders allowed
    std::shared_ptr<RefreshNotifier> m_configurationChanged;  // the advanced windows list their pages again
    std::shared_ptr<BannerAlertCenter> m_flowAlerts;  // the flow's alerts, in the latest drives page
    // Main queue only.
    bool m_offlineFoldersAllowed = false;
    std::vector<std::weak_ptr<PreferencesTabBarFlowController>> m_tabBarFlows;  // the flows made; gone ones expire
    std::unique_ptr<ConnectedFolderPickerDialog> m_connectedFolderPicker;  // made at its first showing
};
