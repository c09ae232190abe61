#include "Services/CommandLineService/CommandLineCallParameters.h"

#include <map>
#include <vector>

#include "Common/Constants/OVCliCommand.h"
#include "Common/IPC/IPCParameters.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

namespace {

using IPCParameters::Expectation;
using IPCParameters::Kind;

struct CallParameters {
    std::vector<Expectation> expectations;
    // The method's own refusal text; none gives the checker's message naming the parameter.
    const char* refusalText = nullptr;
};

// Parameters whose absence the handler answers with its own error (a drive name that finds no drive, an
// empty path) are checked for their kind only; parameters the handler would otherwise read as a default
// and store are required.
const std::map<std::string, CallParameters>& table()
{
    constexpr bool required = true;
    const Expectation driveName{"driveName", Kind::text};
    const Expectation path{"path", Kind::text};
    const Expectation mode{"mode", Kind::text, required};
    const Expectation enable{"enable", Kind::flag, required};
    static const std::map<std::string, CallParameters> calls = {
        {OVCliCommand::setLogsMode, {{mode}}},
        {OVCliCommand::setAutoLaunchMode, {{mode}}},
        {OVCliCommand::setDemoMode, {{mode}}},
        {OVCliCommand::setCURLLogs, {{mode}}},
        {OVCliCommand::setProxy,
         {{{"address", Kind::text, required},
           {"port", Kind::integer, required, 1, 65535},
           {"proxyMode", Kind::text},
           {"username", Kind::text},
           {"password", Kind::text}}}},
        {OVCliCommand::enableProxy, {{enable}}},
        {OVCliCommand::toggleDoubleClickCollaboration, {{enable}}},
        {OVCliCommand::setMaxBandwidth,
         {{{"maxUploadKBps", Kind::integer, required}, {"maxDownloadKBps", Kind::integer, required}},
          "Speed should be at least 25 KB/s and be a numeric value."}},
        {OVCliCommand::disableSync, {{enable}}},
        {OVCliCommand::disableKeyboardShortcut, {{{"shortcutName", Kind::text, required}, enable}}},
        {OVCliCommand::setKeyboardShortcut,
         {{{"shortcutName", Kind::text, required}, {"keys", Kind::textArray, required}}}},
        {OVCliCommand::listOfflineFolders, {{driveName}}},
        {OVCliCommand::listConnectedFolders, {{driveName}}},
        {OVCliCommand::listSkippedFiles, {{driveName}}},
        {OVCliCommand::listRecentlyUploaded, {{driveName}}},
        {OVCliCommand::listFileProgresses, {{driveName}}},
        {OVCliCommand::listHosts, {{driveName}}},
        // Without a drive name or path these act on every drive or path: of another kind they are refused,
        // not read as absent.
        {OVCliCommand::retrySkippedFiles, {{driveName, path}}},
        {OVCliCommand::ignoreSkippedFiles, {{driveName, path}}},
        {OVCliCommand::addConnectedFolder, {{driveName, {"localPath", Kind::text}, {"cloudPath", Kind::text}}}},
        {OVCliCommand::removeConnectedFolder, {{driveName, {"localPath", Kind::text}}}},
        {OVCliCommand::subscribePath, {{driveName, path}}},
        {OVCliCommand::unsubscribePath, {{driveName, path}}},
        {OVCliCommand::includePath, {{driveName, path}}},
        {OVCliCommand::excludePath, {{driveName, path}}},
        {OVCliCommand::unsubscribeAll, {{driveName}}},
        {OVCliCommand::removeDrive, {{driveName}}},
        {OVCliCommand::connectDrive, {{driveName}}},
        {OVCliCommand::disconnectDrive, {{driveName}}},
        {OVCliCommand::configureDrive,
         {{driveName, {"newDriveName", Kind::text}, {"cloudStartPath", Kind::text}}}},
        {OVCliCommand::connectHost, {{driveName, {"hostName", Kind::text}}}},
        {OVCliCommand::addDrive,
         {{driveName,
           {"username", Kind::text},
           {"domainUrl", Kind::text},
           {"password", Kind::text},
           {"cloudStartPath", Kind::text}}}},
        {OVCliCommand::addPendingDrive,
         {{driveName,
           {"forceSSO", Kind::flag},
           {"openSession", Kind::flag},
           {"username", Kind::text},
           {"domainUrl", Kind::text},
           {"cloudStartPath", Kind::text}}}},
    };
    return calls;
}

}  // namespace

namespace CommandLineCallParameters {

std::optional<nlohmann::json> refusal(const std::string& method, const nlohmann::json& params)
{
    // Every call may carry the identifier its status notification repeats.
    if (auto problem = IPCParameters::problem(
            params, {{CommandLineHandlerSupport::kCommandIdentifierKey, Kind::text}}))
        return CommandLineHandlerSupport::errorReply(*problem);
    auto found = table().find(method);
    if (found == table().end())
        return std::nullopt;
    const auto& call = found->second;
    auto problem = IPCParameters::problem(params, call.expectations);
    if (!problem)
        return std::nullopt;
    return CommandLineHandlerSupport::errorReply(call.refusalText ? call.refusalText : *problem);
}

}  // namespace CommandLineCallParameters
