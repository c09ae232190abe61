/*
 * Turns each menu action into one call on the client: the typed arguments become a JSON object,
 * the method name comes from OVUiActionEvent, and both callbacks are moved on as they are. No
 * state is kept and the connection is not looked at here, so the returned operation and the
 * failure path are the client's. The JSON keys are the contract with the application;
 * itemParameters holds them for three actions at once, so a change there touches copy link, copy
 * direct link and view in cloud together.
 */
#include "FinderExtension/Service/DKFinderActionCalls.h"

#include "Common/IPCNames/OVUiActionEvent.h"

namespace {

nlohmann::json pathList(const std::vector<std::string>& paths)
{
    // Set up as an array from the start: a default json value is null, so an empty `paths` would
    // go out as null instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (const auto& path : paths)
        list.push_back(path);
    return list;
}

nlohmann::json itemParameters(const std::string& path, bool isFolder, const std::string& driveId)
{
    // The folder /a/b on drive 7 gives {"driveId":"7","path":"/a/b","type":true}. nlohmann builds
    // an object because every inner list is a pair that starts with text; one entry of another
    // shape would turn the whole value into an array.
    return {{"driveId", driveId}, {"path", path}, {"type", isFolder}};
}

}  // namespace

DKFinderActionCalls::Operation DKFinderActionCalls::didClickCopyLinkActionForPath(
    OrvaneDriveClient& client, const std::string& path, bool isFolder, const std::string& driveId, Success success,
    Failure failure)
{
    return client.callMethod(std::string(OVUiActionEvent::copyLinkAction), itemParameters(path, isFolder, driveId),
                             std::move(success), std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::didClickCopyDirectLinkActionForPath(
    OrvaneDriveClient& client, const std::string& path, bool isFolder, const std::string& driveId, Success success,
    Failure failure)
{
    return client.callMethod(std::string(OVUiActionEvent::copyDirectLinkAction), itemParameters(path, isFolder, driveId),
                             std::move(success), std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::didClickShareActionForPaths(
    OrvaneDriveClient& client, const std::vector<std::string>& paths, bool isFolder, const std::string& driveId,
    Success success, Failure failure)
{
    // One "type" stands for all paths of the selection, and a single path still goes out as a list
    // under "paths".
    return client.callMethod(std::string(OVUiActionEvent::shareAction),
                             nlohmann::json{{"driveId", driveId}, {"paths", pathList(paths)}, {"type", isFolder}},
                             std::move(success), std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::didClickViewInCloudActionForPath(
    OrvaneDriveClient& client, const std::string& path, bool isFolder, const std::string& driveId, Success success,
    Failure failure)
{
    return client.callMethod(std::string(OVUiActionEvent::viewInCloudAction), itemParameters(path, isFolder, driveId),
                             std::move(success), std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::didClickSearchActionForPath(OrvaneDriveClient& client,
                                                                                const std::string& path,
                                                                                const std::string& driveId,
                                                                                Success success, Failure failure)
{
    // Built by hand because this call carries no "type", which itemParameters would add.
    return client.callMethod(std::string(OVUiActionEvent::searchInFolderAction),
                             nlohmann::json{{"driveId", driveId}, {"path", path}}, std::move(success), std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::loadIntegrationActionsForSelectedItems(
    OrvaneDriveClient& client, const nlohmann::json& selectedItems, const std::string& driveId, Success success,
    Failure failure)
{
    // Whatever is not an array, such as null or a single object, is replaced by [], so the
    // receiver can rely on a list.
    return client.callMethod(std::string(OVUiActionEvent::loadIntegrationActions),
                             nlohmann::json{{"driveId", driveId},
                                            {"selectedItems", selectedItems.is_array() ? selectedItems : nlohmann::json::array()}},
                             std::move(success), std::move(failure));
}

// The JSON type is tested before the value is read, because get<bool> on a number throws. True, 1
// and 0.5 pick the collaboration method; false, 0, null, the text "true", a missing key and an
// entry that is no object pick the integration method.
std::string DKFinderActionCalls::integrationActionMethod(const nlohmann::json& action)
{
    bool collaboration = false;
    if (action.is_object()) {
        auto found = action.find("collaboration");
        if (found != action.end())
            collaboration = found->is_boolean() ? found->get<bool>() : (found->is_number() && found->get<double>() != 0);
    }
    return std::string(collaboration ? OVUiActionEvent::collaborationAction : OVUiActionEvent::integrationAction);
}

DKFinderActionCalls::Operation DKFinderActionCalls::didClickIntegrationAction(OrvaneDriveClient& client,
                                                                              const nlohmann::json& action,
                                                                              const std::string& driveId, Success success,
                                                                              Failure failure)
{
    // The parentheses in json("") matter: json{""} would make a list holding one empty text. Only
    // a null entry is replaced; other values go back as they came.
    return client.callMethod(integrationActionMethod(action),
                             nlohmann::json{{"integrationAction", action.is_null() ? nlohmann::json("") : action},
                                            {"driveId", driveId}},
                             std::move(success), std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::loadLanguagePack(OrvaneDriveClient& client, Success success, Failure failure)
{
    return client.callMethod(std::string(OVUiActionEvent::loadLanguagePack), nlohmann::json::object(), std::move(success),
                             std::move(failure));
}

DKFinderActionCalls::Operation DKFinderActionCalls::loadLogLevel(OrvaneDriveClient& client, Success success, Failure failure)
{
    return client.callMethod(std::string(OVUiActionEvent::loadLoglevel), nlohmann::json::object(), std::move(success),
                             std::move(failure));
}
