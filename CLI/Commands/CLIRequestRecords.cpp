#include "CLI/Commands/CLIRequestRecords.h"

#include "CLI/Executor/CLICommandError.h"
#include "Platform/Identifiers/UUIDString.h"

namespace {

using Kind = CommandPayload::Kind;
using json = nlohmann::json;

bool hasKind(const json& value, Kind kind)
{
    switch (kind) {
    case Kind::text:
        return value.is_string();
    case Kind::object:
        return value.is_object();
    case Kind::arrayOfObjects:
        if (!value.is_array())
            return false;
        for (const auto& element : value)
            if (!element.is_object())
                return false;
        return true;
    }
    return false;
}

CLICommand plain(std::string method, json params, CLICommand::ResultParser parser)
{
    CLICommand command;
    command.method = std::move(method);
    command.params = std::move(params);
    command.resultParser = std::move(parser);
    return command;
}

CLICommand awaiting(std::string method, json params, std::string notification, CLICommand::ResultParser parser)
{
    CLICommand command = plain(std::move(method), std::move(params), std::move(parser));
    command.awaitedNotificationName = std::move(notification);
    command.commandIdentifier = makeUUIDString();
    return command;
}

// The one reading of an answer: an "error" text fails with the record's own error; else the success
// member, as `read` takes it; else (no such member, or one `read` refuses) unexpectedResponse.
CLICommand::ResultParser answerParser(std::string successKey, std::string errorType, std::string errorCase,
                                      std::function<std::optional<CommandPayload>(const json& value)> read)
{
    return [successKey = std::move(successKey), errorType = std::move(errorType), errorCase = std::move(errorCase),
            read = std::move(read)](const json& answer) -> Expected<CommandPayload> {
        if (!answer.is_object())
            return makeUnexpected(CLICommandError::unexpectedResponse());
        if (auto error = answer.find("error"); error != answer.end() && error->is_string())
            return makeUnexpected(describedError(errorType, 0, error->get<std::string>(), {{"case", errorCase}}));
        auto value = answer.find(successKey);
        auto payload = value == answer.end() ? std::nullopt : read(*value);
        if (!payload)
            return makeUnexpected(CLICommandError::unexpectedResponse());
        return std::move(*payload);
    };
}

CLICommand::ResultParser statusParser(std::string errorType, std::string errorCase)
{
    return replyParser("status", Kind::text, std::move(errorType), std::move(errorCase));
}

void putIfPresent(json& params, const char* key, const std::optional<std::string>& value)
{
    if (value)
        params[key] = *value;
}

}  // namespace

CLICommand::ResultParser replyParser(std::string successKey, CommandPayload::Kind kind, std::string errorType,
                                     std::string errorCase)
{
    return answerParser(std::move(successKey), std::move(errorType), std::move(errorCase),
                        [kind](const json& value) -> std::optional<CommandPayload> {
                            if (!hasKind(value, kind))
                                return std::nullopt;
                            return CommandPayload{kind, value};
                        });
}

CLICommand CLIRequestRecords::listDrives()
{
    return plain("cli_list_drives", json::object(),
                 replyParser("payload", Kind::arrayOfObjects, "ListDrivesCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::connectDrive(const std::string& driveName)
{
    return awaiting("cli_connect_drive", {{"driveName", driveName}}, "cli_drive_connection_status",
                    statusParser("ConnectDriveCommandError", "connectingFailed"));
}

CLICommand CLIRequestRecords::disconnectDrive(const std::string& driveName)
{
    return awaiting("cli_disconnect_drive", {{"driveName", driveName}}, "cli_drive_disconnection_status",
                    statusParser("DisconnectDriveCommandError", "disconnectingFailed"));
}

CLICommand CLIRequestRecords::removeDrive(const std::string& driveName)
{
    return awaiting("cli_remove_drive", {{"driveName", driveName}}, "cli_drive_removal_status",
                    statusParser("RemoveDriveCommandError", "removingFailed"));
}

CLICommand CLIRequestRecords::addDrive(const std::string& driveName, const std::string& username,
                                       const std::string& domainUrl, const std::optional<std::string>& cloudStartPath,
                                       const std::string& password)
{
    json params{{"driveName", driveName}, {"username", username}, {"domainUrl", domainUrl}, {"password", password}};
    putIfPresent(params, "cloudStartPath", cloudStartPath);
    return awaiting("cli_add_drive", std::move(params), "cli_drive_addition_status",
                    replyParser("payload", Kind::object, "AddDriveCommandError", "addingFailed"));
}

CLICommand CLIRequestRecords::addPendingDrive(const std::string& driveName, const std::optional<std::string>& username,
                                              const std::optional<std::string>& domainUrl,
                                              const std::optional<std::string>& cloudStartPath, bool forceSSO,
                                              bool openSession)
{
    json params{{"driveName", driveName}, {"forceSSO", forceSSO}, {"openSession", openSession}};
    putIfPresent(params, "username", username);
    putIfPresent(params, "domainUrl", domainUrl);
    putIfPresent(params, "cloudStartPath", cloudStartPath);
    return plain("cli_add_pending_drive", std::move(params), statusParser("AddPendingDriveCommandError", "addingFailed"));
}

CLICommand CLIRequestRecords::configureDrive(const std::string& driveName, const std::optional<std::string>& newDriveName,
                                             const std::optional<std::string>& cloudStartPath)
{
    json params{{"driveName", driveName}};
    putIfPresent(params, "cloudStartPath", cloudStartPath);
    putIfPresent(params, "newDriveName", newDriveName);
    return awaiting("cli_configure_drive", std::move(params), "cli_drive_configuration_status",
                    statusParser("ConfigureDriveCommandError", "configurationFailed"));
}

CLICommand CLIRequestRecords::listOfflineFolders(const std::optional<std::string>& driveName)
{
    json params = json::object();
    putIfPresent(params, "driveName", driveName);
    return plain("cli_list_offline_folders", std::move(params),
                 replyParser("payload", Kind::arrayOfObjects, "ListOfflineFoldersCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::subscribePath(const std::string& driveName, const std::string& path)
{
    return plain("cli_subscribe_path", {{"driveName", driveName}, {"path", path}},
                 statusParser("SubscribePathCommandError", "subscriptionFailed"));
}

CLICommand CLIRequestRecords::unsubscribePath(const std::string& driveName, const std::string& path)
{
    return plain("cli_unsubscribe_path", {{"driveName", driveName}, {"path", path}},
                 statusParser("UnsubscribePathCommandError", "unsubscriptionFailed"));
}

CLICommand CLIRequestRecords::unsubscribeAll(const std::string& driveName)
{
    return plain("cli_unsubscribe_all", {{"driveName", driveName}},
                 statusParser("UnsubscribeAllCommandError", "unsubscriptionFailed"));
}

CLICommand CLIRequestRecords::includePath(const std::string& driveName, const std::string& path)
{
    return plain("cli_include_path", {{"driveName", driveName}, {"path", path}},
                 statusParser("IncludePathCommandError", "includingFailed"));
}

CLICommand CLIRequestRecords::excludePath(const std::string& driveName, const std::string& path)
{
    return plain("cli_exclude_path", {{"driveName", driveName}, {"path", path}},
                 statusParser("ExcludePathCommandError", "excludingFailed"));
}

CLICommand CLIRequestRecords::showProxy()
{
    return plain("cli_show_proxy", json::object(),
                 replyParser("payload", Kind::object, "ShowProxyCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::setProxy(const std::optional<std::string>& proxyMode, const std::string& address,
                                       int64_t port, const std::optional<std::string>& username,
                                       const std::optional<std::string>& password)
{
    json params{{"address", address}, {"port", port}};
    putIfPresent(params, "proxyMode", proxyMode);
    putIfPresent(params, "username", username);
    putIfPresent(params, "password", password);
    return plain("cli_set_proxy", std::move(params), statusParser("SetProxyCommandError", "settingProxyFailed"));
}

CLICommand CLIRequestRecords::enableProxy(bool enable)
{
    return plain("cli_enable_proxy", {{"enable", enable}}, statusParser("EnableProxyCommandError", "enablingFailed"));
}

CLICommand CLIRequestRecords::showLogsMode()
{
    return plain("cli_show_logs_mode", json::object(),
                 replyParser("mode", Kind::text, "ShowLogsModeCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::setLogsMode(const std::string& mode)
{
    return plain("cli_set_logs_mode", {{"mode", mode}}, statusParser("SetLogsModeCommandError", "settingModeFailed"));
}

CLICommand CLIRequestRecords::showAutoLaunchMode()
{
    return plain("cli_show_auto_launch_mode", json::object(),
                 replyParser("mode", Kind::text, "ShowAutoLaunchModeCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::setAutoLaunchMode(const std::string& mode)
{
    return plain("cli_set_auto_launch_mode", {{"mode", mode}},
                 statusParser("SetAutoLaunchModeCommandError", "settingModeFailed"));
}

CLICommand CLIRequestRecords::showDoubleClickCollaboration()
{
    return plain("cli_show_double_click_collaboration", json::object(),
                 answerParser("enable", "DoubleClickCommandError", "commandFailed",
                              [](const json& enable) -> std::optional<CommandPayload> {
                                  if (!enable.is_boolean())
                                      return std::nullopt;
                                  return CommandPayload::text(enable.get<bool>() ? "enabled" : "disabled");
                              }));
}

CLICommand CLIRequestRecords::toggleDoubleClickCollaboration(bool enable)
{
    return plain("cli_toggle_double_click_collaboration", {{"enable", enable}},
                 statusParser("DoubleClickCommandError", "commandFailed"));
}

CLICommand CLIRequestRecords::listConnectedFolders(const std::optional<std::string>& driveName)
{
    json params = json::object();
    putIfPresent(params, "driveName", driveName);
    return plain("cli_list_connected_folders", std::move(params),
                 replyParser("payload", Kind::arrayOfObjects, "ListConnectedFoldersCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::addConnectedFolder(const std::string& driveName, const std::string& localPath,
                                                 const std::string& cloudPath)
{
    return plain("cli_add_connected_folder", {{"driveName", driveName}, {"localPath", localPath}, {"cloudPath", cloudPath}},
                 statusParser("AddConnectedFolderCommandError", "addingFailed"));
}

CLICommand CLIRequestRecords::removeConnectedFolder(const std::string& driveName, const std::string& localPath)
{
    return plain("cli_remove_connected_folder", {{"driveName", driveName}, {"localPath", localPath}},
                 statusParser("RemoveConnectedFolderCommandError", "removingFailed"));
}

CLICommand CLIRequestRecords::disableSync(bool enable)
{
    return plain("cli_disable_sync", {{"enable", enable}}, statusParser("DisableSyncCommandError", "disablingFailed"));
}

CLICommand CLIRequestRecords::showSyncState()
{
    return plain("cli_show_sync_state", json::object(),
                 replyParser("state", Kind::text, "ShowSyncStateCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::setMaxBandwidth(int64_t maxUploadKBps, int64_t maxDownloadKBps)
{
    return plain("cli_set_max_bandwidth", {{"maxUploadKBps", maxUploadKBps}, {"maxDownloadKBps", maxDownloadKBps}},
                 statusParser("SetMaxBandwidthCommandError", "settingMaxBandwidthFailed"));
}

CLICommand CLIRequestRecords::showMaxBandwidth()
{
    return plain("cli_show_max_bandwidth", json::object(),
                 replyParser("payload", Kind::object, "ShowMaxBandwidthCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::listKeyboardShortcuts()
{
    return plain("cli_list_keyboard_shortcuts", json::object(),
                 replyParser("payload", Kind::arrayOfObjects, "ListKeyboardShortcutsCommandError", "fetchingFailed"));
}

CLICommand CLIRequestRecords::disableKeyboardShortcut(const std::string& shortcutName, bool enable)
{
    return plain("cli_disable_keyboard_shortcut", {{"shortcutName", shortcutName}, {"enable", enable}},
                 statusParser("DisableKeyboardShortcutCommandError", "disablingFailed"));
}

CLICommand CLIRequestRecords::resetKeyboardShortcuts()
{
    return plain("cli_reset_keyboard_shortcuts", json::object(),
                 statusParser("ResetKeyboardShortcutCommandError", "resettingFailed"));
}
