// Builds and starts the application's UI-action service over the application's own parts: the backend
// provider and connection monitor for its requests, the mounted drives, the clipboard, notifications,
// the desktop's opener, the alert presentation and, until the search window exists, a logged stand-in
// for search in folder.
#pragma once

#include <functional>
#include <memory>

class AppAlertPresentation;
class DKBackendProvider;
class DKDrivesService;
class DKUIActionService;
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
    };
    // The started service, registered for "uiaction"; none when a required part is missing (logged).
    static std::shared_ptr<DKUIActionService> startUIActionService(Parts parts);
};
