#include "FileSystem/Lifecycle/OrvaneDriveClientOfflineCalls.h"

namespace {

using Calls = OrvaneDriveClientOfflineCalls;

std::string text(const Calls::Text& value)
{
    return value.value_or("");
}

Calls::Operation pathsCall(OrvaneDriveClient& client, const char* method, const nlohmann::json& paths,
                           const Calls::Text& driveId, Calls::Success success, Calls::Failure failure)
{
    nlohmann::json params = nlohmann::json::object();
    params["paths"] = paths;
    params["driveId"] = text(driveId);
    return client.callMethod(method, params, std::move(success), std::move(failure));
}

Calls::Operation driveCall(OrvaneDriveClient& client, const char* method, const Calls::Text& driveId,
                           Calls::Success success, Calls::Failure failure)
{
    return client.callMethod(method, nlohmann::json{{"driveId", text(driveId)}}, std::move(success), std::move(failure));
}

}  // namespace

Calls::Operation Calls::loadAllSubscribedPaths(OrvaneDriveClient& client, const Text& driveId, Success success,
                                               Failure failure)
{
    return driveCall(client, "offline_loadSubscribedPaths", driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::subscribePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                      Success success, Failure failure)
{
    return pathsCall(client, "offline_subscribePaths", paths, driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::unsubscribePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                        Success success, Failure failure)
{
    return pathsCall(client, "offline_unsubscribePath", paths, driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::includePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                    Success success, Failure failure)
{
    return pathsCall(client, "offline_includePaths", paths, driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::excludePath(OrvaneDriveClient& client, const nlohmann::json& paths, const Text& driveId,
                                    Success success, Failure failure)
{
    return pathsCall(client, "offline_excludePath", paths, driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::connectFolder(OrvaneDriveClient& client, const Text& path, Success success, Failure failure)
{
    return client.callMethod("offline_connectFolder", nlohmann::json{{"path", text(path)}}, std::move(success),
                             std::move(failure));
}

Calls::Operation Calls::disconnectFolder(OrvaneDriveClient& client, const Text& localPath, const Text& cloudPath,
                                         const Text& driveId, Success success, Failure failure)
{
    nlohmann::json params = nlohmann::json::object();
    params["localPath"] = text(localPath);
    params["cloudPath"] = text(cloudPath);
    params["driveId"] = text(driveId);
    return client.callMethod("offline_disconnectFolder", params, std::move(success), std::move(failure));
}

Calls::Operation Calls::loadAllSynced(OrvaneDriveClient& client, const Text& driveId, Success success, Failure failure)
{
    return driveCall(client, "offline_loadAllSyncedPaths", driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::loadConnectedFolders(OrvaneDriveClient& client, const Text& driveId, Success success,
                                             Failure failure)
{
    return driveCall(client, "offline_loadConnectedFolders", driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::loadVortiqSyncedFolders(OrvaneDriveClient& client, const Text& driveId, Success success,
                                                Failure failure)
{
    return driveCall(client, "drives_load_vortiq_synced_folders", driveId, std::move(success), std::move(failure));
}

Calls::Operation Calls::triggerSyncForDriveId(OrvaneDriveClient& client, const Text& driveId, Success success,
                                              Failure failure)
{
    return driveCall(client, "drives_trigger_sync", driveId, std::move(success), std::move(failure));
}
