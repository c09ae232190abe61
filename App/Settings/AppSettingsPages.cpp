/*
 * Builds the settings tab, its pages and the windows opened from them out of one set of parts.
 * create() picks the lists and services once, from the application or the harness, and wires the
 * drives flow and the configure-drive dialog to them. The tab bar flow then receives makers that
 * build a page on demand, and the drives flow asks back for an advanced window per drive. Cloud
 * configuration updates come in through an observer, which hops to the main queue and passes the
 * change to the tab bar flows and the advanced windows.
 */
#include "App/Settings/AppSettingsPages.h"

#include <QPointer>

#include "App/Settings/AppConnectedFolderOpener.h"
#include "App/Settings/AppDriveConfiguring.h"
#include "App/Settings/AppDriveFolderOpener.h"
#include "Components/AccountsProvider/OVAccountsProvider.h"
#include "Components/DriveOperationCoordinators/DKDriveConfigurer.h"
#include "Common/Logger/Logger.h"
#include "Components/Preferences/CollaborationPreferencesViewModel.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/AdvancedSettings/AdvancedProvidersFactoryMock.h"
#include "Components/DrivesSettings/Adapters/AdvancedAdapters.h"
#include "Components/DrivesSettings/Adapters/DrivesServiceAdapters.h"
#include "Components/DrivesSettings/Adapters/OfflineFoldersAdapters.h"
#include "Components/AdvancedSettings/AdvancedProvidersFactory.h"
#include "Components/AdvancedSettings/HostsDependencies.h"
#include "Components/DrivesSettings/DrivesDependencies.h"
#include "Components/DrivesSettings/DrivesFlowController.h"
#include "Components/DrivesSettings/LazyUIDependencies.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/DrivesSettings/OfflineFoldersProviderMock.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Components/DrivesSettings/ManageOfflineFoldersViewModel.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"
#include "Components/UIKit/ConfigureDrive/DriveConfiguring.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifierProtocol.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesObserver.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"
#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "UI/Settings/Advanced/AdvancedWindowFlowController.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"
#include "UI/Settings/Drives/BannerAlertCenter.h"
#include "UI/Settings/Drives/ConfigureDrivePresenter.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/Drives/WindowDialogCenter.h"
#include "UI/Main/Flows/ManageOfflineFoldersWireframe.h"
#include "UI/Main/Flows/DrivesWireframe.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersFlowController.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"
#include "UI/Settings/SettingsPageItem.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"

namespace {

constexpr const char* kErrorDomain = "com.orvane.settings.error";

// The configure-drive form without a drive configurer: the checks pass, and a save answers an error
// saying so instead of pretending it saved.
class UnavailableDriveConfiguring final : public DriveConfiguring {
public:
    int validateLabel(const std::string&) const override { return 0; }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override { return path; }
    void save(const std::string&, const std::string&, std::function<void(Status)> completion) override
    {
        // The completion runs before save() returns, on the caller's thread, and nothing has been
        // stored by then.
        if (completion)
            completion(std::unexpected(Error::make(kErrorDomain, 1, "Changing a drive's settings is not available in this version.")));
    }
};

// A drive's lists over the services: its hosts through the drive hosts (none without them) and its
// connected folders through the offline service.
class ServicesAdvancedProvidersFactory final : public AdvancedProvidersFactory {
public:
    ServicesAdvancedProvidersFactory(std::shared_ptr<DKDriveHosts> driveHosts, std::shared_ptr<DKOfflineService> offlineService,
                                     std::shared_ptr<OVListenersDispatcher> listenersDispatcher)
        : m_driveHosts(std::move(driveHosts)), m_offlineService(std::move(offlineService)), m_listenersDispatcher(std::move(listenersDispatcher))
    {
    }
    std::shared_ptr<Provider<HostEntry>> hostsProviderFor(const std::shared_ptr<const Drive>& drive) override
    {
        // Null is the answer both without the drive hosts and without a drive;
        // makeAdvancedWindow() passes it on to the window as it is.
        if (!m_driveHosts || !drive)
            return nullptr;
        return DriveHostsProvider::create(m_driveHosts, drive->driveUUID, m_listenersDispatcher);
    }
    std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProviderFor(const std::shared_ptr<const Drive>& drive) override
    {
        return ConnectedFoldersListProvider::create(m_offlineService, drive, m_listenersDispatcher);
    }

private:
    const std::shared_ptr<DKDriveHosts> m_driveHosts;
    const std::shared_ptr<DKOfflineService> m_offlineService;
    const std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
};

// Follows the cloud configuration for the settings tab: where it lets the localization be reset, the
// language goes back to English at once (before the tabs are loaded too); its answer on offline folders
// reaches the pages on the main queue.
class SettingsConfigurationObserver final : public DKCloudConfigurationUpdatesObserver {
public:
    SettingsConfigurationObserver(std::weak_ptr<AppSettingsPages> pages, std::shared_ptr<OVLanguageSettingsProtocol> languageSettings)
        : m_pages(std::move(pages)), m_languageSettings(std::move(languageSettings))
    {
    }
    void cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier) override
    {
        // Without a notifier there is no answer to read, so the language and the pages stay as
        // they are.
        if (!notifier)
            return;
        // This runs on the notifier's own calling thread, ahead of the hop below, and the observer
        // owns the language settings, so the reset does not depend on the pages still being there.
        if (m_languageSettings && notifier->canResetLocalization())
            m_languageSettings->setLanguage(Language::english());
        // Read before the hop and carried by value, so the block on the main queue uses the answer
        // as it stood at this update and needs no notifier.
        const bool allowed = notifier->canMarkFoldersForOfflineAccess();
        // The block copies the weak pointer instead of capturing `this`, since the observer may be
        // destroyed before the main queue gets to it.
        DispatchQueue::main()->async([pages = m_pages, allowed] {
            if (auto shown = pages.lock()) {
                // The refresh below follows even when this answer has not changed, because the
                // advanced windows depend on other answers of the same configuration.
                shown->setOfflineFoldersAllowed(allowed);
                shown->cloudConfigurationUpdated();
            }
        });
    }

private:
    // Weak because the pages own this observer; a shared pointer back to them would keep both
    // alive forever.
    const std::weak_ptr<AppSettingsPages> m_pages;
    const std::shared_ptr<OVLanguageSettingsProtocol> m_languageSettings;
};

}  // namespace

// The wiring lives here and not in the constructor because the callbacks need a weak pointer to
// the pages, which exists only once a shared pointer owns them.
std::shared_ptr<AppSettingsPages> AppSettingsPages::create(Parts parts)
{
    // std::make_shared cannot reach the private constructor, hence the plain new.
    auto pages = std::shared_ptr<AppSettingsPages>(new AppSettingsPages(std::move(parts)));
    // `parts` has been moved from, so everything below reads the parts through this reference.
    auto& made = pages->m_parts;
    // Without a drives service this provider stays null, and unless the harness supplies a list,
    // the tab gets no Drives page.
    if (made.drivesService)
        pages->m_drivesProvider = DrivesServiceDrivesProvider::create(made.drivesService, made.listenersDispatcher);
    // Both are needed: the list comes from the folders provider, while the page's changes go
    // through the service. The page then starts as allowed, until a cloud configuration says
    // otherwise.
    if (made.offlineService && made.offlineFolders) {
        pages->m_offlineFoldersProvider = OfflineFoldersListProvider::create(made.offlineFolders, made.listenersDispatcher);
        pages->m_offlineFoldersAllowed = true;
    }
    std::shared_ptr<Provider<DrivesListItem>> drivesList = pages->m_drivesProvider;
    pages->m_offlineFoldersList = pages->m_offlineFoldersProvider;
    // The harness replaces the lists but not m_drivesProvider, which drivesProvider() still
    // returns. Example: with an offline service but no offline-folders harness, the list set above
    // becomes null again and the allowed flag goes from true back to false.
    if (made.harness) {
        drivesList = made.harness->drivesProvider();
        pages->m_offlineFoldersList = made.offlineFoldersHarness;
        pages->m_offlineFoldersAllowed = made.offlineFoldersHarness != nullptr;
    }
    // The drives page's services, over the harness's drives world in test mode.
    const auto& harness = made.harness;
    auto lazyUIDependencies = std::make_shared<LazyUIDependencies>();
    lazyUIDependencies->setIntegrationsProvider(made.collaborationIntegrations);
    // The uploads migrator and the preferences updater are taken from the parts even when the
    // harness supplies the other services.
    pages->m_drivesDependencies = std::make_shared<DrivesDependencies>(
        std::move(drivesList), harness ? harness->unsyncedFilesCounter() : made.unsyncedFilesCounter,
        harness ? harness->connector() : std::make_shared<DriveConnectorAdapter>(made.driveConnector),
        harness ? harness->remover() : std::make_shared<DriveRemoverAdapter>(made.driveRemover),
        [configurer = made.driveConfigurer, harness](const std::shared_ptr<Drive>& drive) -> std::shared_ptr<DriveConfiguring> {
            // The choice is made for each drive the form asks about: the harness wins, then a
            // missing configurer gives the form that refuses to save, and otherwise the real one
            // is bound to the drive.
            if (harness)
                return harness->configurer(drive);
            if (!configurer)
                return std::make_shared<UnavailableDriveConfiguring>();
            return std::make_shared<AppDriveConfiguring>(configurer, drive);
        },
        made.uploadingFilesMigrator, made.preferencesUpdater, std::move(lazyUIDependencies));
    // The advanced windows' services, over the harness's scenario in test mode.
    if (const auto& advanced = made.advancedHarness)
        pages->m_hostsDependencies = std::make_shared<HostsDependencies>(advanced, advanced, advanced);
    else
        pages->m_hostsDependencies = std::make_shared<HostsDependencies>(
            std::make_shared<ServicesAdvancedProvidersFactory>(made.driveHosts, made.offlineService, made.listenersDispatcher),
            made.driveHosts ? std::make_shared<DriveHostsSupervisor>(made.driveHosts) : nullptr,
            std::make_shared<OfflineServiceConnectedFoldersManager>(made.offlineService));
    // Read back from the dependencies, so the configure-drive dialog uses the same choice between
    // harness and application as the drives page.
    const auto& drives = *pages->m_drivesDependencies;
    pages->m_configureDrive = std::make_shared<ConfigureDrivePresenter>(drives.drivesConfigurer(), made.systemAlerts);
    // The drive's co-editing options, with the partner integrations known when the dialog opens; saving
    // them settles the co-editing tips.
    if (drives.preferencesUpdater())
        pages->m_configureDrive->setCollaborationFactory(
            [updater = drives.preferencesUpdater(), lazy = drives.lazyUIDependencies(),
             tips = std::weak_ptr<OnboardingTipsCenter>(made.onboardingTipsCenter)](const Drive& drive) {
                // A new model is made for each drive, and a tip is marked as done only while the
                // tips center still exists.
                return std::make_shared<CollaborationPreferencesViewModel>(updater, lazy->integrationsProvider(), drive,
                                                                           [tips](const std::string& tipId) {
                                                                               if (auto center = tips.lock())
                                                                                   center->markTipAsDone(tipId);
                                                                           });
            });
    DrivesFlowController::Callbacks callbacks;
    callbacks.startNewDriveLoginSession = made.startNewDriveLogin;
    // A pending drive's row carries what the list shows of it: the sign-in takes the stored pending drive
    // (its user name, domain, label and start folder), which a removal meanwhile may have dropped.
    callbacks.startPendingDriveLoginSession = [drivesService = made.drivesService, start = made.startPendingDriveLogin,
                                               harness = made.harness != nullptr](const PendingDriveItem& item) {
        // The harness's pending drives are not in the drives service, so one is rebuilt from the
        // row. With a harness but no sign-in callback, control falls through to the next check,
        // which returns.
        if (harness && start) {
            PendingDrive pending;
            pending.driveID = item.driveID;
            pending.driveName = item.driveName;
            // A row without a domain leaves the field at its default instead of storing an empty
            // string in it.
            if (!item.domain.empty())
                pending.inputDomainUrl = item.domain;
            return start(pending);
        }
        if (!drivesService || !start)
            return;
        // A local copy of the map: the iterator found below points into it, so changes the service
        // makes meanwhile cannot invalidate the iterator.
        auto pendingDrives = drivesService->loadedPendingDrives();
        auto found = pendingDrives.find(item.driveID);
        // An entry that is present but null counts as gone too, since the sign-in below
        // dereferences it.
        if (found == pendingDrives.end() || !found->second) {
            Logger::sharedLogger()->error("[Settings] the pending drive to sign in to is gone", {{"driveID", item.driveID}});
            return;
        }
        start(*found->second);
    };
    callbacks.closeLoginSession = made.closeLoginSession;
    // The callback does not own the dialog's presenter; once the pages have let go of it, nothing
    // is presented.
    callbacks.presentConfigureDrive = [presenter = std::weak_ptr<ConfigureDrivePresenter>(pages->m_configureDrive),
                                       configurer = made.driveConfigurer](const std::shared_ptr<Drive>& drive, bool previouslyConnected) {
        // A drive connected when the form opened is connected again after the save.
        if (configurer && drive)
            configurer->beginConfigurationWithDrive(*drive, previouslyConnected);
        if (auto shown = presenter.lock())
            shown->present(drive, previouslyConnected);
    };
    callbacks.closeRootUIContainer = made.closeRootUIContainer;
    // With a harness that has no advanced world, the callback stays empty. The three cases: no
    // harness sets it, a harness with an advanced one sets it, a harness alone does not.
    if (!made.harness || made.advancedHarness)
        callbacks.makeAdvancedWindow = [weak = std::weak_ptr<AppSettingsPages>(pages)](const std::shared_ptr<Drive>& drive) {
            // The pages own the flow and the flow owns this callback, so a shared pointer here
            // would form a cycle. With the pages gone the answer is no window.
            auto self = weak.lock();
            return self ? self->makeAdvancedWindow(drive) : nullptr;
        };
    // Made ahead of the flow, which takes it at construction; it gets a banner to show alerts in
    // only when makeDrivesPage() attaches one.
    pages->m_flowAlerts = std::make_shared<BannerAlertCenter>();
    pages->m_flow = std::make_shared<DrivesFlowController>(std::move(callbacks), made.connectionMonitor, pages->m_flowAlerts);
    return pages;
}

// Makes just the two members that do not depend on the parts; the object is usable only after
// create() has filled in the rest.
AppSettingsPages::AppSettingsPages(Parts parts)
    : m_parts(std::move(parts)),
      m_manageOfflineFoldersFlowController(std::make_shared<ManageOfflineFoldersFlowController>()),
      m_configurationChanged(RefreshNotifier::create())
{
}

void AppSettingsPages::setRootUIContainer(QtRootUIContainer* container) { m_manageOfflineFoldersFlowController->setRootUIContainer(container); }

// Defined here, where the picker dialog's full type is known: the header only declares that class,
// and the unique pointer to it needs the complete type to delete it.
AppSettingsPages::~AppSettingsPages() = default;

// Each page gets its own alerts, dialogs and model, but shares the flow, the flow's alerts and the
// configure-drive presenter. Making another page therefore moves the flow's banner and the
// dialog's host window over to the new one.
QWidget* AppSettingsPages::makeDrivesPage(QWidget* parent)
{
    auto alerts = std::make_shared<BannerAlertCenter>();
    auto dialogs = std::make_shared<WindowDialogCenter>(parent);
    const auto& drives = *m_drivesDependencies;
    auto model = DrivesViewModel::create(
        {drives.drivesConnector(), drives.drivesRemover(), drives.unsyncedFilesCountProvider(), drives.uploadingFilesMigrator(),
         folderOpener(), m_parts.connectionMonitor, dialogs, alerts,
         m_parts.systemAlerts, m_parts.uiTestsMode, nullptr},
        m_flow);
    model->setOnboardingTipsCenter(m_parts.onboardingTipsCenter);
    // The page leaves its unique owner here, because the tab bar's page maker works with plain
    // widget pointers under a Qt parent.
    auto* page = DrivesWireframe().instantiator().instantiate<DrivesViewController>(drives.drivesProvider(), model, parent).release();
    alerts->attach(page->alertBanner());
    m_flowAlerts->attach(page->alertBanner());
    // The configure-drive dialog slides up over the window that shows this page.
    m_configureDrive->setHost([weakPage = QPointer<QWidget>(page)]() -> QWidget* { return weakPage; });
    page->setConfirmOpenConfigureDrive([presenter = std::weak_ptr<ConfigureDrivePresenter>(m_configureDrive)](
                                           std::function<void(bool)> completion) {
        // The presenter decides whether an open form may close. Without a presenter there is no
        // form to lose, so the answer is yes at once; the completion must be called either way, as
        // the page waits for it.
        if (auto shown = presenter.lock())
            shown->confirmClose(std::move(completion));
        else
            completion(true);
    });
    return page;
}

std::shared_ptr<DriveFolderOpening> AppSettingsPages::folderOpener() const
{
    if (m_parts.folderOpener)
        return m_parts.folderOpener;
    // A new opener for each page that asks, whereas an opener given in the parts is shared by
    // them.
    return std::make_shared<AppDriveFolderOpener>();
}

QWidget* AppSettingsPages::makeOfflineFoldersPage(QWidget* parent)
{
    auto alerts = std::make_shared<BannerAlertCenter>();
    const auto& harness = m_parts.harness;
    // The flow is handed the page further down, so the page's model refers back to it weakly and
    // closing does nothing once the flow is gone.
    std::weak_ptr<ManageOfflineFoldersFlowController> flow = m_manageOfflineFoldersFlowController;
    // The manager follows the same harness test as the list chosen in create(), so the page lists
    // and changes folders of the same world. The explicit conversion in the first branch gives
    // both branches a common pointer type.
    auto model = std::make_shared<ManageOfflineFoldersViewModel>(ManageOfflineFoldersViewModel::Collaborators{
        harness ? std::shared_ptr<OfflineFoldersManaging>(m_parts.offlineFoldersHarness)
                : std::make_shared<OfflineServiceFoldersManager>(m_parts.offlineService),
        folderOpener(), alerts, m_parts.connectionMonitor,
        m_parts.uiTestsMode, [flow] {
            if (auto shown = flow.lock())
                shown->close();
        }});
    auto page = ManageOfflineFoldersWireframe().instantiator().instantiate<ManageOfflineFoldersViewController>(m_offlineFoldersList, model, parent);
    alerts->attach(page->alertBanner());
    // Must come before release(), after which page.get() would be null.
    m_manageOfflineFoldersFlowController->setRootViewController(page.get());
    return page.release();  // a child of the parent
}

std::shared_ptr<PreferencesTabBarFlowController> AppSettingsPages::makePreferencesTabBarFlowController()
{
    // The page makers below hold this pointer, so a living tab bar flow keeps the pages alive. The
    // way back, m_tabBarFlows, is weak to avoid a cycle.
    auto self = shared_from_this();
    // The values are matched to the fields by position, so their order has to follow the
    // declaration of Dependencies.
    PreferencesTabBarFlowController::Dependencies dependencies{
        PreferencesDependencies(m_parts.preferencesUpdater, m_parts.languageSettings),
        nullptr,
        m_parts.restartApplication,
        m_parts.closeRootUIContainer,
        m_parts.urlOpener ? m_parts.urlOpener : OVURLOpener::defaultOpener(),
        [provider = m_drivesProvider, harnessList = m_parts.harness ? m_drivesDependencies->drivesProvider() : nullptr, accounts = m_parts.accountsProvider] {
            // An accounts provider settles the question even with a harness; the listed drives are
            // asked only when there is none.
            if (accounts)
                return !accounts->accounts().empty();
            if (harnessList) {
                // The harness answers at once.
                bool any = false;
                // Capturing `any` by reference is valid only because the callback runs before
                // load() returns.
                harnessList->load({1, 0}, [&any](const auto& sections, const auto&) {
                    // A section may be present and empty, so the items decide: sections of 0 and 2
                    // items give true, two empty sections give false.
                    for (const auto& section : sections)
                        any = any || !section.empty();
                });
                return any;
            }
            // This looks only at the items the provider holds at the moment of asking and starts
            // no load; without a provider the answer is no.
            return provider && !provider->items().empty();
        },
        m_parts.logLevelUpdater,
        m_parts.supportLogProvider,
        // Contact support sends only while the service is reachable.
        [monitor = m_parts.connectionMonitor] { return !monitor || monitor->isInterfaceEnabled(); },
        HelpAddresses{}};
    // Without its services a page stays the window's placeholder (an empty maker).
    PreferencesTabBarFlowController::PageMaker drivesPage;
    // The test is on the list chosen in create() and not on m_drivesProvider, so the harness's
    // list is enough for a page without a drives service.
    if (m_drivesDependencies->drivesProvider())
        drivesPage = [self](QWidget* pageParent) {
            return SettingsPageItem::wrap(self->makeDrivesPage(pageParent), DrivesStrings::navigationTitle());
        };
    PreferencesTabBarFlowController::PageMaker offlinePage;
    // A list that exists gets its page maker even while offline folders are not allowed; the flag
    // passed to the flow below can then change later without a new flow.
    if (m_offlineFoldersList)
        offlinePage = [self](QWidget* pageParent) {
            return SettingsPageItem::wrap(self->makeOfflineFoldersPage(pageParent), OfflineFoldersStrings::navigationTitle());
        };
    auto flow = std::make_shared<PreferencesTabBarFlowController>(std::move(dependencies), std::move(drivesPage), std::move(offlinePage));
    // A new flow starts from the current answer, and its entry in m_tabBarFlows lets it follow
    // later changes.
    flow->setOfflineFoldersAllowed(m_offlineFoldersAllowed);
    m_tabBarFlows.emplace_back(flow);
    return flow;
}

SettingsWindow* AppSettingsPages::makeSettingsWindow(QWidget* parent) { return new SettingsWindow(makePreferencesTabBarFlowController(), parent); }

void AppSettingsPages::setOfflineFoldersAllowed(bool allowed)
{
    // Permission cannot bring up a page that has no list. Example: the configuration allows
    // offline folders but there is no list, so the value becomes false, equals the stored false
    // and nothing is sent.
    allowed = allowed && m_offlineFoldersList;
    // Cloud configuration updates arrive with the same answer too; returning here spares the flows
    // a repeated change.
    if (allowed == m_offlineFoldersAllowed)
        return;
    m_offlineFoldersAllowed = allowed;
    for (const auto& made : m_tabBarFlows)
        if (auto flow = made.lock())
            flow->setOfflineFoldersAllowed(allowed);
}

std::unique_ptr<AdvancedWindowFlow> AppSettingsPages::makeAdvancedWindow(const std::shared_ptr<Drive>& drive)
{
    // The calls below would otherwise run without a drive; the drives flow gets no window instead.
    if (!drive)
        return nullptr;
    AdvancedWindowFlowController::Dependencies dependencies;
    dependencies.drive = drive;
    const auto& hosts = *m_hostsDependencies;
    dependencies.hostsProvider = hosts.advancedProvidersFactory()->hostsProviderFor(drive);
    dependencies.hostsSupervisor = hosts.hostsSupervisor();
    dependencies.connectedFoldersProvider = hosts.advancedProvidersFactory()->connectedFoldersProviderFor(drive);
    dependencies.connectedFoldersManager = hosts.connectedFoldersRefresher();
    // The harness branch answers the picker's questions from its own world and returns early. The
    // picker's default directory and its question whether connected folders are enabled for a
    // drive keep their defaults here.
    if (const auto& advanced = m_parts.advancedHarness) {
        dependencies.folderOpener = advanced->folderOpener();
        dependencies.connectionMonitor = m_parts.connectionMonitor;
        dependencies.picker.mountedDrives = [drives = m_drivesDependencies->drivesProvider()] {
            ConnectedFolderPicker::Drives mounted;
            if (drives)
                drives->load({100, 0}, [&mounted](const auto& sections, const auto&) {  // the harness answers at once
                    for (const auto& section : sections)
                        for (const auto& item : section)
                            if (item.drive && item.mounted)
                                mounted.push_back(item.drive);
                });
            return mounted;
        };
        dependencies.picker.isConnectedCloudFolder = [advanced](const std::string& cloudPath, const Drive& owner) {
            return advanced->isConnectedCloudFolder(cloudPath, owner);
        };
        // Either source is enough here, so a scenario can offer the appliance without any cloud
        // configuration.
        dependencies.isApplianceAvailable = [advanced, configurations = m_configurations](const Drive& owner) {
            return advanced->isApplianceAvailable(owner) || (configurations && configurations->isVortiqAvailableForDrive(owner));
        };
        dependencies.uiTestsMode = m_parts.uiTestsMode;
        // The windows share one notifier, so a single notify() in cloudConfigurationUpdated()
        // reaches them together.
        dependencies.cloudConfigurationChanged = m_configurationChanged;
        return std::make_unique<AdvancedWindowFlowController>(std::move(dependencies));
    }
    dependencies.folderOpener = std::make_shared<AppConnectedFolderOpener>();
    dependencies.connectionMonitor = m_parts.connectionMonitor;
    auto configurations = m_configurations;
    dependencies.picker = connectedFolderPickerCollaborators();
    // Drives mount below one folder: the picker opens there when it cannot pick one drive's folder.
    dependencies.pickerDefaultDirectory = OVMountPoint().mountDirectory().string();
    // Unlike in the harness branch, both are required: without the drive hosts the answer is no,
    // whatever the configuration says, and without a configuration it is no as well.
    dependencies.isApplianceAvailable = [configurations, hosts = m_parts.driveHosts](const Drive& owner) {
        return hosts && configurations && configurations->isVortiqAvailableForDrive(owner);
    };
    dependencies.uiTestsMode = m_parts.uiTestsMode;
    dependencies.cloudConfigurationChanged = m_configurationChanged;
    return std::make_unique<AdvancedWindowFlowController>(std::move(dependencies));
}

// Serves the advanced windows and the stand-alone picker. The functions capture the services they
// ask and not `this`, so a picker can go on using them independently of the pages' lifetime.
ConnectedFolderPicker::Collaborators AppSettingsPages::connectedFolderPickerCollaborators() const
{
    ConnectedFolderPicker::Collaborators picker;
    // The drives are collected anew at each call, so one mounted or unmounted since the last call
    // is reflected; null entries are passed over.
    picker.mountedDrives = [drivesService = m_parts.drivesService] {
        ConnectedFolderPicker::Drives mounted;
        if (drivesService)
            for (const auto& [uuid, loaded] : drivesService->loadedDrives())
                if (loaded && loaded->mountStatus)
                    mounted.push_back(loaded);
        return mounted;
    };
    picker.isConnectedCloudFolder = [offline = m_parts.offlineService](const std::string& cloudPath, const Drive& owner) {
        if (!offline)
            return false;
        // Asking in both directions makes this a test for the same folder. With "/Team" connected,
        // "/Team/Docs" lies in it but not the other way round, so "/Team/Docs" does not count as
        // connected.
        for (const auto& folder : offline->connectedFoldersForDriveID(owner.driveUUID))
            if (ConnectedFolderPicker::liesIn(folder.cloudPath(), cloudPath, true) && ConnectedFolderPicker::liesIn(cloudPath, folder.cloudPath(), true))
                return true;
        return false;
    };
    // A missing configuration allows connected folders, the opposite of the appliance question,
    // where it means no.
    picker.isConnectedFoldersEnabledForDrive = [configurations = m_configurations](const Drive& owner) {
        return !configurations || configurations->isConnectedFoldersEnabledForDrive(owner);
    };
    return picker;
}

void AppSettingsPages::showConnectedFolderPicker(const std::string& message, const std::string& prompt,
                                                 ConnectedFolderPickerDialog::Completion picked)
{
    // The dialog is built once and kept for later calls, which change just its message, prompt and
    // completion.
    if (!m_connectedFolderPicker)
        m_connectedFolderPicker = std::make_unique<ConnectedFolderPickerDialog>(std::make_shared<ConnectedFolderPicker>(
            connectedFolderPickerCollaborators(), OVMountPoint().mountDirectory().string()));
    m_connectedFolderPicker->setMessage(message);
    m_connectedFolderPicker->setPrompt(prompt);
    m_connectedFolderPicker->show(nullptr, std::move(picked));
}

// Carries no details of what changed: the windows ask the configuration again themselves.
void AppSettingsPages::cloudConfigurationUpdated() { m_configurationChanged->notify(); }

void AppSettingsPages::observeCloudConfiguration(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>& notifier)
{
    // A null notifier leaves a configuration that is already being followed in place.
    if (!notifier)
        return;
    m_configurations = notifier;
    auto observer = std::make_shared<SettingsConfigurationObserver>(weak_from_this(), m_parts.languageSettings);
    // The member has to own the observer: the notifier's reference is weak, so with the local
    // pointer alone the observer would be gone when this method returns. A second call replaces
    // the observer and so drops the pages' hold on the earlier one.
    m_configurationObserver = observer;
    notifier->registerObserver(observer);
}
