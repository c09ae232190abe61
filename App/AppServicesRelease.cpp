#include "App/AppServicesRelease.h"

#include "App/ServerSocketFiles.h"
#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "App/URLEvents/URLEventsListener.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/IPC/OrvaneDriveServer/ApplicationDefaultCallsDelegate.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Components/DriveOperationCoordinators/DKFileSystemStatusCallsDelegate.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/DrivesService/DKDrivesService.h"

void AppServicesRelease::release(Services services)
{
    // No call reaches a service from here on, and the dispatcher lets every service go.
    if (services.serverCallsDispatcher)
        services.serverCallsDispatcher->shutDown();
    services.lifecycleHandler.reset();
    services.commandLineService.reset();
    services.urlEventsCallsDelegate.reset();
    services.urlEventsListener.reset();
    services.loginSessionsSupervisor.reset();
    services.driveRemover.reset();
    // Every daemon still running ends with the application, also one still connecting (no drive is
    // mounted yet, so the quit unmounted nothing), whoever else holds the connector.
    if (services.driveConnector)
        services.driveConnector->shutDown();
    services.driveConnector.reset();
    services.fileSystemStatusDelegate.reset();
    if (services.drivesService)
        services.drivesService->waitForOperations();
    services.drivesService.reset();
    services.serverCallsDispatcher.reset();
    services.defaultCallsDelegate.reset();
    services.orvaneDriveServer.reset();
    if (services.ipcConfiguration)
        ServerSocketFiles::remove(*services.ipcConfiguration);
}
