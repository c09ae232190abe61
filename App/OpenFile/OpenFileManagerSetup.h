// Builds the application's open-file manager with its two handlers from the services of the application
// delegate: drives, lock statuses, integrations, preferences, notifications and the connection monitor.
#pragma once

#include <memory>

#include "Components/Locking/OVLockStatusFetcher.h"
#include "Components/OpenFileManager/CollaborationIntegrationsProvider.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "UI/Collaboration/CollaborationWindows.h"

class CollaborationTipsStorage;
class OnboardingPagesStorage;
class DKDrivesProvider;
class OVLaunchContext;
class UserNotificationCenter;

struct OpenFileManagerSetup {
    std::shared_ptr<OVPreferencesUpdater> preferencesUpdater;
    std::shared_ptr<DKDrivesProvider> drivesProvider;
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

    // The manager with the Google Workspace and Office handlers, logging to "double_click.log".
    std::shared_ptr<OpenFileManager> make() const;
};
