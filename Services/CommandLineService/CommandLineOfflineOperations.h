// What the offline and connected-folder handlers need from the offline service and the path parameters:
// resolve a user's path for a drive and carry the change out. The application implements it over its
// offline service; until that is wired the handlers answer "Offline folders are not available" for the
// changes they would carry out now, and queued commands stay queued. A queued command reaches the offline
// service as a request event on the event bus, which the command-line service fires.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/EventBus/OVEvent.h"
#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Value type: the operations of the tool on offline paths and connected folders.
enum class CommandLineFolderOperation { subscribe, unsubscribe, unsubscribeAll, include, exclude, connect, disconnect };

class CommandLineOfflineOperations {
public:
    virtual ~CommandLineOfflineOperations() = default;

    // Resolves the path(s) and asks the offline service for the change; waits for its answer. An error's
    // localized description is the reply text (a path that does not resolve, a refused change).
    // path: the cloud path (subscribe, unsubscribe, include, exclude), the local path (connect,
    // disconnect), empty for unsubscribeAll; cloudPath: only for connect.
    virtual Status perform(CommandLineFolderOperation operation, const Drive& drive, const std::string& path,
                           const std::string& cloudPath) = 0;
    // The request event that carries a stored command of a mounted, connected drive to the offline service
    // (one of the seven folder request events), its path(s) resolved now: "unsync" takes the first of the
    // paths to unsubscribe. An error when a path does not resolve; the command is then dropped.
    virtual Expected<std::shared_ptr<const OVEvent>> requestEventForPendingCommand(CommandLineFolderOperation operation,
                                                                                   const Drive& drive,
                                                                                   const std::string& path,
                                                                                   const std::string& cloudPath) = 0;
};
