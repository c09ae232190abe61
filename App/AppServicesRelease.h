// Releases the IPC server and the services that answer its calls when the application ends, in an order
// that lets each end what it runs: no call reaches a service once the dispatcher has shut down, the drive
// connector ends its daemons, the drives service finishes its operations, and the server closes its
// sockets last, whose files are then removed.
#pragma once

#include <memory>

class ApplicationDefaultCallsDelegate;
class DKApplicationLifecycleHandler;
class DKCommandLineService;
class DKDriveConnector;
class DKDriveRemover;
class DKDrivesService;
class DKFileSystemStatusCallsDelegate;
class LoginSessionsSupervisor;
class OrvaneDriveIPCConfiguration;
class OrvaneDriveServer;
class OrvaneDriveServerIncomingCallsDispatcher;
class URLEventsCallsDelegate;
class URLEventsListener;

// Used once, by the application delegate's termination. Main queue, outside the delegate's lock (closing
// the server waits for a call in progress).
class AppServicesRelease {
public:
    // What the delegate held; each may be none (a termination early in the launch).
    struct Services {
        std::shared_ptr<DKApplicationLifecycleHandler> lifecycleHandler;
        std::shared_ptr<DKCommandLineService> commandLineService;
        std::shared_ptr<URLEventsCallsDelegate> urlEventsCallsDelegate;
        std::shared_ptr<URLEventsListener> urlEventsListener;
        std::shared_ptr<LoginSessionsSupervisor> loginSessionsSupervisor;
        std::shared_ptr<DKDriveRemover> driveRemover;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKFileSystemStatusCallsDelegate> fileSystemStatusDelegate;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> serverCallsDispatcher;
        std::shared_ptr<ApplicationDefaultCallsDelegate> defaultCallsDelegate;
        std::shared_ptr<OrvaneDriveServer> orvaneDriveServer;
        std::shared_ptr<OrvaneDriveIPCConfiguration> ipcConfiguration;  // names the socket files
    };

    static void release(Services services);
};
