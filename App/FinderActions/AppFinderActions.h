// Builds and starts the application's UI-action service over the application's own parts: the backend
// provider and connection monitor for its requests, the mounted drives, the clipboard, notifications,
// the desktop's opener, the alert presentation and the search window's opener for search in folder; the
// partner integrations with their stored definitions, the lock statuses and the co-editing presentation
// of the co-editing action, and the co-editing preferences that follow the integrations.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Services/UIActionService/OVSearchLocation.h"

struct AppOpenFileSources;
class AppAlertPresentation;
class DKBackendProvider;
class DKDrivesService;
class DKUIActionService;
class OVListenersDispatcher;
class OVLockStatusFetcher;
class OrvaneDriveServerIncomingCallsDispatcher;
class UserNotificationCenter;

class AppFinderActions {
public:
    struct Parts {
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> callsDispatcher;  // required
        std::shared_ptr<DKBackendProvider> backendProvider;                        // required
        std::weak_ptr<DKDrivesService> drivesService;
        std::shared_ptr<UserNotificationCenter> notificationCenter;
        std::shared_ptr<AppAlertPresentation> alertPresentation;
        std::function<int()> logLevel;
        // Opens the search window in a folder (the search-in-folder action); none: logged only.
        std::function<void(const OVSearchLocation& location)> showSearch;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;  // a mounted drive loads its integrations
        std::shared_ptr<OVLockStatusFetcher> lockStatusFetcher;      // none: every item counts as unlocked
        std::optional<std::filesystem::path> storageFolder;           // where "UIAction.plist" lies; none: not kept
        // The co-editing sessions' sources the open-file manager shares: the service and its requester
        // become their integrations; their uploads and skipped files serve the co-editing action too; their
        // co-editing preferences updater observes every drive's new integrations. None: the co-editing
        // action's sessions know no uploads and no preferences follow the integrations.
        std::shared_ptr<AppOpenFileSources> openFileSources;
    };
    // The started service, registered for "uiaction"; none when a required part is missing (logged).
    static std::shared_ptr<DKUIActionService> startUIActionService(Parts parts);
};
