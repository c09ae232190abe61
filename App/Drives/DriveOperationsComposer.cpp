/*
 * Builds the connector, the file system information service and the remover from parts supplied by
 * the caller. Much of the wiring is callbacks that look up settings or services when they are
 * called, so later changes are seen and some services may appear after composition. The connector
 * comes first: the other two take it as a part, and the mount table returned with it can be given
 * to the remover. Answers from the connector and the remover are directed to the main queue.
 */
#include "App/Drives/DriveOperationsComposer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "App/Alerts/AppAlertPresentation.h"
#include "App/FileSystemInfo/DKFileSystemInfoService.h"
#include "App/RemoteManagement/AppRemoteActionsStatusDelegate.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Alerts/HeadlessAlertDisplay.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemoverFactory.h"
#include "Components/DriveOperationCoordinators/DKDriveTasksFactory.h"
#include "Components/DriveOperationCoordinators/DKFileSystemStatusCallsDelegate.h"
#include "Components/DriveOperationCoordinators/MountTable.h"
#include "Components/DriveOperationCoordinators/PathComponentValidator.h"
#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Paths/HomeFolder.h"
#include "Services/AnalyticsService/Analytics.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DKListOpenedFilesManager.h"

DriveOperationsComposer::Connector DriveOperationsComposer::driveConnector(ConnectorParts parts)
{
    DKDriveTasksFactory::Configuration tasks;
    // The endpoint is asked for at each call and not stored, so a value that changes after
    // composition is picked up. Without a configuration the answer is empty, as for the
    // notifications endpoint below.
    tasks.apiEndpoint = [configuration = parts.ipcConfiguration]() -> std::optional<std::string> {
        return configuration ? configuration->orvaneDriveServerAPIEndpoint() : std::nullopt;
    };
    tasks.notificationsEndpoint = [configuration = parts.ipcConfiguration]() -> std::optional<std::string> {
        return configuration ? configuration->orvaneDriveServerNotificationsEndpoint() : std::nullopt;
    };
    tasks.uiNotificationsEnabled = [context = parts.launchContext] { return context && context->areUINotificationsEnabled(); };
    tasks.languageCode = [language = parts.languageSettings]() -> std::optional<std::string> {
        // An unset language is reported as absent, so that currentLanguage is not passed on as if
        // the user had chosen it.
        if (!language || !language->isLanguageSet())
            return std::nullopt;
        return language->currentLanguage().code;
    };
    auto mountTable = std::make_shared<MountTable>();
    DKDriveConnector::Collaborators connector;
    connector.server = parts.orvaneDriveServer;
    connector.drivesService = parts.drivesService;
    connector.tasksFactory = std::make_shared<DKDriveTasksFactory>(std::move(tasks));
    connector.callbackQueue = DispatchQueue::main();
    connector.userDrivesPreferences = parts.userDrivesPreferences;
    connector.mountTable = mountTable;
    // Unlike the callbacks above, this is read once: a later change of test mode does not reach a
    // connector already created. A null launch context counts as off.
    connector.testModeEnabled = parts.launchContext && parts.launchContext->testModeEnabled();
    connector.openedFilesLister = DKListOpenedFilesManager::listOpenedFilesManager();
    connector.daemonLockFile = [workingDirectory = parts.workingDirectory](const Drive& drive)
        -> std::optional<std::filesystem::path> { return workingDirectory->daemonLockFile(drive.driveID()); };
    // The table is returned with the connector so that the caller can hand the same one to
    // driveRemover instead of creating a second.
    return {DKDriveConnector::create(std::move(connector)), std::move(mountTable)};
}

std::shared_ptr<DKFileSystemStatusCallsDelegate> DriveOperationsComposer::fileSystemInfoService(FileSystemInfoParts parts)
{
    auto statusDelegate = std::make_shared<DKFileSystemStatusCallsDelegate>(parts.driveConnector);
    // Every status report also asks the remote actions for a check.
    auto remoteActionsStatus = std::make_shared<AppRemoteActionsStatusDelegate>(statusDelegate, parts.remoteActionService);
    // A drive whose authentication the service rejected signs in again with its stored account, unless
    // the remote actions, asked afresh, hold a wipe of its account.
    DKFileSystemReauthentication reauthentication;
    reauthentication.storedAccount = [drivesService = parts.drivesService](const std::string& driveUUID)
        -> std::optional<std::pair<std::string, std::string>> {
        auto drive = drivesService ? drivesService->loadedDrive(driveUUID) : nullptr;
        // A drive that is no longer loaded has no stored account here, so the answer is empty
        // rather than a pair of empty strings.
        if (!drive)
            return std::nullopt;
        return std::make_pair(drive->username, drive->domainURLString);
    };
    reauthentication.fetchRemoteActions = [remoteActions = parts.remoteActionService](
                                              const std::string& driveUUID, DKFileSystemReauthentication::ActionsCompletion completion) {
        // The part is a function that returns the service, called anew for each request, so this
        // can be composed before the service exists. The function itself may also be empty.
        auto service = remoteActions ? remoteActions() : nullptr;
        // The completion is answered even without a service, with no actions and an error.
        // Returning silently would leave the requester waiting, and an empty list of actions could
        // be taken for "no wipe pending".
        if (!service)
            return completion(std::nullopt, Error::make(DKRemoteActionService::kErrorDomain, -1, "Remote actions are not running"));
        service->fetchRemoteActionsForDriveID(driveUUID, std::move(completion));
    };
    reauthentication.start = [loginSessions = parts.loginSessionsSupervisor](const std::string& driveUUID, const std::string& username,
                                                                            const std::string& domain) {
        // The supervisor is looked up at the moment of the login; if there is none, the request is
        // dropped.
        if (auto supervisor = loginSessions ? loginSessions() : nullptr)
            supervisor->startReauthenticationLoginSession(driveUUID, username, domain);
    };
    DKFileSystemInfoServiceFactory::fileSystemInfoServiceWithServerCallbacksDispatcher(
        parts.serverCallsDispatcher, remoteActionsStatus, parts.userNotificationCenter,
        [presentation = parts.alertPresentation](const std::string& message, const std::string& information,
                                                 const std::vector<std::string>& buttons) {
            // The alert falls back to the headless display when no presentation was given, so the
            // service gets an answer in both cases.
            return presentation ? presentation->presentFileSystemAlert(message, information, buttons)
                                : HeadlessAlertDisplay::runModal(message, information, buttons);
        },
        DispatchQueue::main(), std::move(reauthentication));
    // The inner delegate is returned, while the information service received the wrapper around
    // it. Calls made directly on the returned object therefore bypass the wrapper's request for a
    // remote actions check.
    return statusDelegate;
}

std::shared_ptr<DKDriveRemover> DriveOperationsComposer::driveRemover(RemoverParts parts)
{
    DKDriveRemover::Collaborators remover;
    remover.connector = parts.driveConnector;
    remover.drivesService = parts.drivesService;
    remover.userDrivesPreferences = parts.userDrivesPreferences;
    remover.mountTable = parts.mountTable;
    // What a removed drive leaves on this computer goes with it, in this order: its cache, its metadata
    // database folder, its daemon's logs, its upload area, its diagnostic logs, its mount point (only when
    // empty) and its stored settings. Each folder is removed only below its own parent, and only for a
    // drive UUID that is one plain name.
    remover.localFolders = [workingDirectory = parts.workingDirectory](const Drive& drive) {
        std::vector<DriveLocalFolder> folders;
        // The UUID becomes the last part of paths that are to be deleted. A value such as ".."
        // would point at a parent folder, and an absolute path would replace everything to its
        // left when joined with "/".
        const bool plainUUID = PathComponentValidator::isPlainComponent(drive.driveUUID);
        // Without a working directory the path is empty, which switches off every folder below
        // that is derived from it.
        const std::filesystem::path support = workingDirectory ? workingDirectory->supportFolderDirectory() : std::string();
        auto add = [&folders](const std::optional<std::string>& folder) {
            // A folder the working directory cannot name is left out. Otherwise "/a/b/c" is listed
            // with "/a/b" as the parent that bounds its removal.
            if (folder && !folder->empty()) {
                std::filesystem::path path = *folder;
                folders.push_back({path, path.parent_path(), true});
            }
        };
        auto addBelow = [&folders, &support, &drive](const char* parent) {
            // With support folder "/s", parent "Logs/OrvaneFS" and UUID "u1", this lists
            // "/s/Logs/OrvaneFS/u1", bounded by "/s/Logs/OrvaneFS".
            folders.push_back({support / parent / drive.driveUUID, support / parent, true});
        };
        if (plainUUID && workingDirectory && !support.empty()) {
            add(workingDirectory->cacheFolderDirectory(drive.driveName, drive.driveUUID, HomeFolder::loginName()));
            add(workingDirectory->dbFileDirectory("", drive.driveName, drive.driveUUID));
            addBelow("Logs/OrvaneFS");
            add(workingDirectory->uploadFolderPathFromDirectory(0, drive.driveName, drive.driveUUID));
            addBelow("Logs/diagnostic");
        }
        // The mount point does not depend on the UUID check, so a drive whose UUID fails it can
        // still list this one folder. The last value is false here, unlike for the other folders,
        // because a mount point may hold files that do not belong to the drive's local data.
        if (!drive.mountPoint.empty()) {
            std::filesystem::path mountPoint = drive.mountPoint;
            folders.push_back({mountPoint, mountPoint.parent_path(), false});
        }
        // The condition is tested again instead of joining the block above, because the stored
        // settings must come after the mount point in the list. An empty support path already
        // covers a null working directory.
        if (plainUUID && !support.empty())
            addBelow("Private/Storage");
        return folders;
    };
    remover.flushAnalytics = [](const std::string& driveId) { Analytics::sharedInstance().flushWithDriveId(driveId); };
    remover.callbackQueue = DispatchQueue::main();
    return DKDriveRemoverFactory::driveRemover(std::move(remover), parts.backendProvider, ConnectionMonitor::sharedInstance());
}
