// The offline-folder and sync calls the daemon and the file-manager extension make through their IPC
// client: each turns its arguments into one call to the application. An absent text is sent as "", never
// left out; the replies are the application's to define and are passed through unread.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"

// Stateless. Each call returns what the client's callMethod returns (none when not connected); the
// callbacks run on the client's callbacks queue.
struct OrvaneDriveClientOfflineCalls {
    using Success = OrvaneDriveClient::Success;
    using Failure = OrvaneDriveClient::Failure;
    using Operation = OrvaneDriveClient::Operation;
    using Text = std::optional<std::string>;

    static Operation loadAllSubscribedPaths(OrvaneDriveClient& client, const Text& driveId, Success success, Failure failure);
    // `paths`: passed through unchanged (callers give an array of path texts).
    static Operation subscribePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                   Success success, Failure failure);
    static Operation unsubscribePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                     Success success, Failure failure);
    static Operation includePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                 Success success, Failure failure);
    static Operation excludePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                 Success success, Failure failure);
    static Operation connectFolder(OrvaneDriveClient& client, const Text& path, Success success, Failure failure);
    static Operation disconnectFolder(OrvaneDriveClient& client, const Text& localPath, const Text& cloudPath,
                                      const Text& driveId, Success success, Failure failure);
    static Operation loadAllSynced(OrvaneDriveClient& client, const Text& driveId, Success success, Failure failure);
    static Operation loadConnectedFolders(OrvaneDriveClient& client, const Text& driveId, Success success,
                                          Failure failure);
    static Operation loadVortiqSyncedFolders(OrvaneDriveClient& client, const Text& driveId, Success success,
                                             Failure failure);
    static Operation triggerSyncForDriveId(OrvaneDriveClient& client, const Text& driveId, Success success,
                                           Failure failure);
};
