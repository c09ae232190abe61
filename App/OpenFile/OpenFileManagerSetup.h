// Builds the application's open-file manager with its two handlers from the services of the application
// delegate: drives, lock statuses, integrations, preferences, notifications and the connection monitor;
// in test mode from the test scenario's mocks instead (forTesting).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Components/Locking/OVLockStatusFetcher.h"
#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Components/OpenFileManager/Handlers/OfficeFileHandler.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "UI/Collaboration/CollaborationWindows.h"

class OnboardingPagesStorage;
class DKDrivesProvider;
class OVConnectionMonitorProtocol;
class OVLaunchContext;
class Scenario;
class UserNotificationCenter;

// The co-editing handler's view of the onboarding tips' states. Thread-safe as the storage is.
class CoEditingTipsStorage final : public CollaborationTipsStorage {
public:
    explicit CoEditingTipsStorage(std::shared_ptr<OnboardingTipsStorage> storage) : m_storage(std::move(storage)) {}
    int tipState(const std::string& id) const override { return static_cast<int>(m_storage->tipState(id)); }
    void enableTip(const std::string& id) override { m_storage->enableTip(id); }

private:
    const std::shared_ptr<OnboardingTipsStorage> m_storage;
};

struct OpenFileManagerSetup {
    using MountedDrives = std::function<std::vector<std::shared_ptr<Drive>>()>;

    std::shared_ptr<OVUIPreferencesUpdater> preferencesUpdater;
    std::shared_ptr<DKDrivesProvider> drivesProvider;
    // Where documents are looked for instead of the drives provider's mounted drives (test mode); any thread.
    MountedDrives mountedDrives;
    // The Internet and the drives' cloud connections; null: the shared connection monitor.
    std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
    std::shared_ptr<UserNotificationCenter> userNotificationCenter;
    // Until the lock-status service and the UI-action service are wired, null: every lock query answers
    // "Unknown drive" and no integration is offered, so documents open in their office program.
    std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher;
    std::shared_ptr<CollaborationIntegrationsProvider> integrationsProvider;
    std::shared_ptr<PartnerIntegrationInvoker> uiActionsRequester;
    // The co-editing windows; null: the Qt windows when the event loop runs (a display), else headless.
    std::shared_ptr<CollaborationWindows> collaborationWindows;
    // What the co-editing session window follows; null: no upload known, "Try again" does nothing.
    std::shared_ptr<CollaborationUploadsProvider> uploadsProvider;
    std::shared_ptr<CollaborationSkippedFilesProvider> skippedFilesProvider;
    std::shared_ptr<SkippedFilesManager> skippedFilesManager;
    // Its external preference "pausedScreenDisplayDuration" (seconds) sets the session window's paused display.
    std::shared_ptr<OVLaunchContext> launchContext;
    // The onboarding tips that co-editing switches on; null: none.
    std::shared_ptr<CollaborationTipsStorage> onboardingTipsStorage;
    // The co-editing tutorial's record; null: no tutorial before co-editing.
    std::shared_ptr<OnboardingPagesStorage> onboardingPagesStorage;

    // The manager with the Google Workspace and Office handlers, logging to "double_click.log". It does
    // not take the Office types over: the owner registers it with the desktop when it should.
    std::shared_ptr<OpenFileManager> make() const;

    // Test mode's: the scenario's partner integrations, locks ("collaborationScenario"), uploads
    // ("uploadScenario") and skipped files as the skipped-files manager; a UI-action requester that never
    // answers; the given mounted drives, connection monitor and onboarding tips; co-editing settings in
    // preferences kept in memory for the run; notifications through the shared user-notification centre.
    static OpenFileManagerSetup forTesting(const std::shared_ptr<const Scenario>& scenario, MountedDrives mountedDrives,
                                           std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                           std::shared_ptr<OnboardingTipsStorage> tipsStorage);
};
