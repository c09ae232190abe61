// The extension's side of the application's file-manager actions: one operation per "uiaction_" call, so
// the menu code passes typed values and never builds method names or parameter objects itself. Absent
// texts are sent as the empty text, absent lists as the empty list, "type" as a JSON boolean.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"

// Stateless. Thread-safe: all methods (the client runs one call at a time and calls back on its callbacks
// queue). Each returns what the client's callMethod returns: the queued call, or none when the client is
// not connected (the failure callback then says so). An empty reply (the drive is not mounted, a value is
// missing) and a reply with an "error" reach the failure callback.
class DKFinderActionCalls {
public:
    using Success = OrvaneDriveClient::Success;
    using Failure = OrvaneDriveClient::Failure;
    using Operation = OrvaneDriveClient::Operation;

    static Operation didClickCopyLinkActionForPath(OrvaneDriveClient& client, const std::string& path, bool isFolder,
                                                   const std::string& driveId, Success success, Failure failure);
    static Operation didClickCopyDirectLinkActionForPath(OrvaneDriveClient& client, const std::string& path, bool isFolder,
                                                         const std::string& driveId, Success success, Failure failure);
    static Operation didClickShareActionForPaths(OrvaneDriveClient& client, const std::vector<std::string>& paths,
                                                 bool isFolder, const std::string& driveId, Success success, Failure failure);
    static Operation didClickViewInCloudActionForPath(OrvaneDriveClient& client, const std::string& path, bool isFolder,
                                                      const std::string& driveId, Success success, Failure failure);
    static Operation didClickSearchActionForPath(OrvaneDriveClient& client, const std::string& path,
                                                 const std::string& driveId, Success success, Failure failure);
    static Operation loadIntegrationActionsForSelectedItems(OrvaneDriveClient& client, const nlohmann::json& selectedItems,
                                                            const std::string& driveId, Success success, Failure failure);
    // "uiaction_collaboration_action" when the entry's "collaboration" reads as true, else
    // "uiaction_integration_action"; the entry goes back unchanged.
    static Operation didClickIntegrationAction(OrvaneDriveClient& client, const nlohmann::json& action,
                                               const std::string& driveId, Success success, Failure failure);
    static Operation loadLanguagePack(OrvaneDriveClient& client, Success success, Failure failure);
    static Operation loadLogLevel(OrvaneDriveClient& client, Success success, Failure failure);

    // The method name of an integration entry.
    static std::string integrationActionMethod(const nlohmann::json& action);
};
