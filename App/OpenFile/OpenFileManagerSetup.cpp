/*
 * Wires the open-file manager together from a struct of optional services. make() first settles
 * the parts that several objects share, then builds the co-editing notification centre, and last
 * the manager with its two handlers; the Office handler takes the centre, so the centre must come
 * first. One file-system interactor serves the centre and both handlers, and the centre and the
 * Office handler also share the integrations and the connection monitor. forTesting() fills the
 * struct with mocks, and no manager exists until make() is called on it.
 */
#include "App/OpenFile/OpenFileManagerSetup.h"

#include "App/Installation/OVInstallationURLSchemeValidator.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/TestHarness/IntegrationsProviderMock.h"
#include "App/TestHarness/LockStatusFetcherMock.h"
#include "App/TestHarness/UIActionRequesterMock.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Components/AccountsProvider/DKDrivesProvider.h"
#include "Components/Alerts/HeadlessAlertDisplay.h"
#include "Components/OpenFileManager/Handlers/GSuiteFileHandler.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Components/UIKit/TestHarness/SkippedFilesProviderMock.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/PreferencesUpdaterMock.h"
#include "Components/UIKit/TestHarness/UploadsProviderMock.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/UI/QtEventLoop.h"
#include "UI/Collaboration/Windows/QtCollaborationWindows.h"
#include "UI/Collaboration/CollaborationNotificationCenter.h"
#include "UI/Main/Onboarding/QtOnboardingPageWindows.h"

namespace {

// Adapts the drives provider to the interface the Office handler takes. Nothing is cached here:
// the provider is asked on each call, and a null provider means no drives.
class DrivesProviderMountedDrives final : public OpenFileDrivesProvider {
public:
    explicit DrivesProviderMountedDrives(std::shared_ptr<DKDrivesProvider> provider) : m_provider(std::move(provider)) {}
    std::vector<std::shared_ptr<Drive>> mountedDrives() const override
    {
        return m_provider ? m_provider->mountedDrives() : std::vector<std::shared_ptr<Drive>>{};
    }

private:
    const std::shared_ptr<DKDrivesProvider> m_provider;
};

// The mounted drives of a source that is not the drives provider (test mode's).
class MountedDrivesOf final : public OpenFileDrivesProvider {
public:
    explicit MountedDrivesOf(OpenFileManagerSetup::MountedDrives drives) : m_drives(std::move(drives)) {}
    // The function is called without a check, and an empty std::function would throw
    // std::bad_function_call; make() uses this class only when the function is set.
    std::vector<std::shared_ptr<Drive>> mountedDrives() const override { return m_drives(); }

private:
    const OpenFileManagerSetup::MountedDrives m_drives;
};

// Answers for a missing lock fetcher. The completion runs on the caller's thread before
// fetchFileLockFor returns, so a caller must not hold a non-recursive lock that its completion
// also takes.
class UnknownDriveLocks final : public OVLockStatusFetcher {
public:
    void fetchFileLockFor(const Drive&, const std::string&, Completion completion) override
    {
        completion(std::nullopt, Error::make("com.orvane.locking.LockingService", 0, "Unknown drive"));
    }
};

class NoIntegrations final : public CollaborationIntegrationsProvider {
public:
    std::vector<partnerkit::Integration> integrationsForDrive(const Drive&, const std::vector<std::string>&) override { return {}; }
    std::optional<std::string> fileIdForPath(const std::string&, const Drive&) override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<OpenFileManager> OpenFileManagerSetup::make() const
{
    auto logger = ZDLoggerFactory::sharedInstance().loggerWithLogFileName(OpenFileManager::kLogFileName);
    auto applications = std::make_shared<ApplicationsProvider>(OVInstallationURLSchemeValidator::kDesktopEntryName);
    auto settings = std::make_shared<PreferencesCollaborationSettingsStore>(preferencesUpdater);
    auto interactor = std::make_shared<FileSystemInteractor>(applications, DispatchQueue::global(), DispatchQueue::main());
    auto integrations = integrationsProvider ? integrationsProvider : std::make_shared<NoIntegrations>();
    std::shared_ptr<OVConnectionMonitorProtocol> connection = connectionMonitor;
    if (!connection)
        connection = ConnectionMonitor::sharedInstance();

    CollaborationNotificationCenter::Collaborators centerParts;
    // Held weakly, so the callback below does not keep the user-notification centre alive; a
    // notification posted after it is gone is dropped.
    std::weak_ptr<UserNotificationCenter> notifications = userNotificationCenter;
    centerParts.postNotification = [notifications](const std::string& title, const std::string& body) {
        if (auto center = notifications.lock())
            center->scheduleNotification(UserNotification{title, body, nlohmann::json::object()});
    };
    centerParts.logger = logger;
    centerParts.fileSystemInteractor = interactor;
    centerParts.integrationsProvider = integrations;
    centerParts.uiActionsRequester = uiActionsRequester;
    centerParts.connectionMonitor = connection;
    // With a display the co-editing dialog and session window open; without one they answer headless.
    centerParts.windows = collaborationWindows;
    // The event loop is asked here and now: if it becomes active after make(), this centre still
    // has no Qt windows. The same holds for the tutorial's flow below.
    if (!centerParts.windows && QtEventLoop::isActive())
        centerParts.windows = std::make_shared<QtCollaborationWindows>();
    centerParts.uploadsProvider = uploadsProvider;
    centerParts.skippedFilesProvider = skippedFilesProvider;
    centerParts.skippedFilesManager = skippedFilesManager;
    // A missing, non-numeric or negative value leaves the duration at its default. Fractions are
    // cut to whole milliseconds: 2.5 gives 2500 ms, 0.0015 gives 1 ms, and 0 is accepted as 0 ms.
    if (launchContext)
        if (auto seconds = launchContext->externalPreferenceValueForKey(CollaborationSessionViewModel::kPausedDisplayDurationKey);
            seconds && seconds->is_number() && seconds->get<double>() >= 0)
            centerParts.pausedDisplayDuration = std::chrono::milliseconds(static_cast<std::int64_t>(seconds->get<double>() * 1000));
    // centerParts is given up here, but interactor, integrations and connection were copied into
    // it, so the handlers below can still use them.
    auto center = CollaborationNotificationCenter::create(std::move(centerParts));

    auto manager = std::make_shared<OpenFileManager>(settings, applications, logger);
    manager->appendHandler(std::make_shared<GSuiteFileHandler>(interactor, logger, [](const std::string& message) {
        HeadlessAlertDisplay::runModal(message, "", {});
    }));
    OfficeFileHandler::Collaborators parts;
    parts.integrationsProvider = integrations;
    // A given function wins over the drives provider, even when both are set. With neither, the
    // second branch wraps a null provider and the Office handler gets an empty list of drives.
    if (mountedDrives)
        parts.drivesProvider = std::make_shared<MountedDrivesOf>(mountedDrives);
    else
        parts.drivesProvider = std::make_shared<DrivesProviderMountedDrives>(drivesProvider);
    parts.lockStatusFetcher = lockStatusFetcher ? lockStatusFetcher : std::make_shared<UnknownDriveLocks>();
    parts.fileSystemInteractor = interactor;
    parts.applicationsProvider = applications;
    parts.preferencesUpdater = settings;
    parts.notificationCenter = center;
    parts.connectionMonitor = connection;
    parts.logger = logger;
    parts.onboardingTipsStorage = onboardingTipsStorage;
    // With a display the co-editing tutorial may show before co-editing; without one co-editing goes on.
    parts.onboardingPagesStorage = onboardingPagesStorage;
    if (QtEventLoop::isActive())
        parts.onboardingFlow = QtOnboardingPageWindows::flowParts({});
    manager->appendHandler(OfficeFileHandler::create(std::move(parts)));
    return manager;
}

// The scenario must not be null, as several mocks are built from the dereferenced pointer. Fields
// not set here, such as drivesProvider, collaborationWindows and launchContext, stay null, so
// make() takes its null branches for them: Qt windows only with an active event loop, and no
// change to the paused duration.
OpenFileManagerSetup OpenFileManagerSetup::forTesting(const std::shared_ptr<const Scenario>& scenario, MountedDrives mountedDrives,
                                                      std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                      std::shared_ptr<OnboardingTipsStorage> tipsStorage)
{
    OpenFileManagerSetup setup;
    // The co-editing settings are the scenario's; a choice the co-editing dialog remembers is dropped.
    setup.preferencesUpdater = std::make_shared<PreferencesUpdaterMock>(*scenario);
    setup.mountedDrives = std::move(mountedDrives);
    setup.connectionMonitor = std::move(connectionMonitor);
    setup.userNotificationCenter = UserNotificationCenter::sharedInstance();
    setup.lockStatusFetcher = std::make_shared<LockStatusFetcherMock>(*scenario);
    setup.integrationsProvider = std::make_shared<IntegrationsProviderMock>(scenario);
    setup.uiActionsRequester = std::make_shared<UIActionRequesterMock>();
    setup.uploadsProvider = std::make_shared<UploadsProviderMock>(scenario);
    setup.skippedFilesManager = std::make_shared<SkippedFilesProviderMock>(*scenario);
    // CoEditingTipsStorage calls its storage unchecked, so it is made only around a real one;
    // otherwise the field itself stays null.
    if (tipsStorage)
        setup.onboardingTipsStorage = std::make_shared<CoEditingTipsStorage>(std::move(tipsStorage));
    return setup;
}
