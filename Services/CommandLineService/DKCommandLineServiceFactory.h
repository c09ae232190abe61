// Builds the command-line service with its handlers, in the order in which they are asked, and registers
// it on the application's incoming-calls dispatcher for the prefix "cli". A handler whose collaborators
// the application does not give answers its calls with a clear failure ("... are not available").
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/CommandLineService/CommandLineDriveConfiguration.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineFolderListings.h"
#include "Services/CommandLineService/CommandLineHosts.h"
#include "Services/CommandLineService/CommandLineKeyboardShortcuts.h"
#include "Services/CommandLineService/CommandLineOfflineOperations.h"
#include "Services/CommandLineService/CommandLinePreferences.h"
#include "Services/CommandLineService/CommandLineSyncAvailability.h"
#include "Services/CommandLineService/CommandLineTransfers.h"
#include "Services/CommandLineService/DKCommandLineService.h"

// Value type: what the application hands the service. Every member may be empty.
struct DKCommandLineServiceCollaborators {
    std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
    // The drives service, drive connector and drive remover, behind one narrow interface.
    std::shared_ptr<CommandLineDriveOperations> drives;
    // The offline service and the path parameters, behind one narrow interface.
    std::shared_ptr<CommandLineOfflineOperations> offline;
    // The running application's version text.
    std::function<std::string()> currentVersion;
    // The pending-commands file ("Private/Storage/PendingConnectedFolders.plist"); empty: kept in memory only.
    std::filesystem::path pendingCommandsFile;
    // The offline-folders and connected-folders providers.
    std::shared_ptr<CommandLineFolderListings> folderListings;
    // The skipped files, their retry and removal, the recent files and the scheduled uploads.
    std::shared_ptr<CommandLineTransfers> transfers;
    // The preferences updater, the launch context's flags and the open-file manager.
    std::shared_ptr<CommandLinePreferences> preferences;
    std::shared_ptr<CommandLineKeyboardShortcuts> keyboardShortcuts;
    // The drive configurer (label check, cloud check of a start path, save).
    std::shared_ptr<CommandLineDriveConfiguration> driveConfiguration;
    // The drives service's discovered hosts and host switch.
    std::shared_ptr<CommandLineHosts> hosts;
    // The connection monitor's sync switch and whether any drive is mounted.
    std::shared_ptr<CommandLineSyncAvailability> syncAvailability;
    // The event bus: its drive events run a mounted drive's pending commands and clear a removed one's.
    std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
};

// Stateless.
struct DKCommandLineServiceFactory {
    static constexpr const char* kPrefix = "cli";

    // The service is registered under "cli" before it is started.
    static std::shared_ptr<DKCommandLineService> commandLineServiceWithServerCallbacksDispatcher(
        const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& serverCallbacksDispatcher,
        const DKCommandLineServiceCollaborators& collaborators);
};
