// Builds the operations on the drives that the launch wires after the drives service: the drive
// connector (one file-system daemon per mounted drive, started with the IPC server's endpoints), the
// daemons' "filesystem" calls (status reports, notifications, alerts and the re-authentication of a drive
// whose sign-in the service rejected) and the drive remover with what a removed drive leaves on this
// computer.
#pragma once

#include <functional>
#include <memory>

class AppAlertPresentation;
class DKBackendProvider;
class DKDriveConnector;
class DKDriveRemover;
class DKDrivesService;
class DKFileSystemStatusCallsDelegate;
class DKLanguageSettings;
class DKRemoteActionService;
class DriveReconnectPreferences;
class LoginSessionsSupervisor;
class MountTable;
class OrvaneDriveIPCConfiguration;
class OrvaneDriveServer;
class OrvaneDriveServerIncomingCallsDispatcher;
class OrvaneDriveWorkingDirectory;
class OVLaunchContext;
class UserNotificationCenter;

// Stateless; used by the application delegate's launch. Main queue.
class DriveOperationsComposer {
public:
    struct ConnectorParts {
        std::shared_ptr<OrvaneDriveServer> orvaneDriveServer;
        std::shared_ptr<OrvaneDriveIPCConfiguration> ipcConfiguration;  // the daemons' endpoints
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences;
        std::shared_ptr<OVLaunchContext> launchContext;
        std::shared_ptr<DKLanguageSettings> languageSettings;  // the daemons' language, when one is set
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;  // the daemons' lock files
    };
    struct Connector {
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<MountTable> mountTable;  // the remover's too
    };
    static Connector driveConnector(ConnectorParts parts);

    // Both lookups are asked when needed (their owners are built later in the launch) and may give none.
    struct FileSystemInfoParts {
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> serverCallsDispatcher;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<UserNotificationCenter> userNotificationCenter;
        std::shared_ptr<AppAlertPresentation> alertPresentation;  // none: the headless answers
        std::function<std::shared_ptr<DKRemoteActionService>()> remoteActionService;
        std::function<std::shared_ptr<LoginSessionsSupervisor>()> loginSessionsSupervisor;
    };
    // Registers the "filesystem" calls; returns the connector's status delegate, which the application keeps.
    static std::shared_ptr<DKFileSystemStatusCallsDelegate> fileSystemInfoService(FileSystemInfoParts parts);

    struct RemoverParts {
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences;
        std::shared_ptr<MountTable> mountTable;
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;
        std::shared_ptr<DKBackendProvider> backendProvider;
    };
    static std::shared_ptr<DKDriveRemover> driveRemover(RemoverParts parts);
};
