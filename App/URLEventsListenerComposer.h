// Builds the URL events' listener: the add-on scheme's handler over the drives, their connector and the
// IPC server's notifications (a drive not connected is connected after the user confirms), the single
// sign-on channel, the "url_events.log" logger and the documents of "file" URLs, which go to the open-file
// manager; and its calls delegate, registered under "urlevents" on the server's calls dispatcher, which
// also passes a later start's reopening on to the application.
#pragma once

#include <functional>
#include <memory>

class DKDriveConnector;
class DKDrivesService;
class OpenFileManager;
class OrvaneDriveServer;
class OrvaneDriveServerIncomingCallsDispatcher;
class URLEventsCallsDelegate;
class URLEventsListener;

// Used once, by the application delegate's launch. Main queue.
class URLEventsListenerComposer {
public:
    // What the launch steps before built; any may be none (then the calls are not answered, nothing is
    // published, and "file" URLs find no manager).
    struct Parts {
        std::shared_ptr<OrvaneDriveServer> orvaneDriveServer;
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> serverCallsDispatcher;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::weak_ptr<OpenFileManager> openFileManager;
        // A later start of the program reopens the application (main queue; show: bring its window
        // forward). None: the call is answered and nothing shows.
        std::function<void(bool show)> reopen;
    };
    struct Composed {
        std::shared_ptr<URLEventsListener> urlEventsListener;
        std::shared_ptr<URLEventsCallsDelegate> urlEventsCallsDelegate;
    };

    static Composed compose(Parts parts);
};
