#include "Services/CommandLineService/Handlers/DKCommandLineServicePreferencesUpdatesHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"
#include "Services/CommandLineService/Handlers/CommandLineParameterValues.h"

using namespace CommandLineHandlerSupport;
using namespace CommandLineParameterValues;

namespace {

nlohmann::json modeReply(bool on, const char* onText = "on", const char* offText = "off")
{
    return {{"mode", on ? onText : offText}};
}

}  // namespace

DKCommandLineServicePreferencesUpdatesHandler::DKCommandLineServicePreferencesUpdatesHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLinePreferences> preferences)
    : CommandLineCallHandler({OVCliCommand::setLogsMode, OVCliCommand::showLogsMode, OVCliCommand::setProxy,
                              OVCliCommand::enableProxy, OVCliCommand::showProxy, OVCliCommand::showAutoLaunchMode,
                              OVCliCommand::setAutoLaunchMode, OVCliCommand::showDemoMode, OVCliCommand::setDemoMode,
                              OVCliCommand::setCURLLogs, OVCliCommand::showCURLLogs,
                              OVCliCommand::toggleDoubleClickCollaboration, OVCliCommand::showDoubleClickCollaboration}),
      m_commandLineService(std::move(service)),
      m_preferences(std::move(preferences))
{
}

nlohmann::json DKCommandLineServicePreferencesUpdatesHandler::answer(
    const std::string& name, const nlohmann::json& params)
{
    if (!m_preferences)
        return errorReply(kUnavailable);
    auto& preferences = *m_preferences;
    // Modes are compared as exact texts; the reply echoes the caller's text unchanged.
    auto mode = text(params, "mode").value_or("");

    if (name == OVCliCommand::setLogsMode) {
        bool debug = mode == "debug";
        preferences.updateDebugLogLevel(debug);
        return statusReply(std::string("Successfully enabled ") + (debug ? "debug" : "info") + " logs");
    }
    if (name == OVCliCommand::showLogsMode)
        return modeReply(preferences.isDebugLogLevelEnabled(), "debug", "info");
    if (name == OVCliCommand::setProxy)
        return setProxy(params);
    if (name == OVCliCommand::enableProxy)
        return enableProxy(params);
    if (name == OVCliCommand::showProxy)
        return showProxy();
    if (name == OVCliCommand::setAutoLaunchMode) {
        if (auto switched = preferences.updateAutoLaunch(mode == "on"); !switched)
            return errorReply(switched.error().message);
        return statusReply("Successfully set Auto-launch to " + mode);
    }
    if (name == OVCliCommand::showAutoLaunchMode)
        return modeReply(preferences.isAutoLaunchEnabled());
    if (name == OVCliCommand::setDemoMode) {
        preferences.setShowVortiqSyncedIcons(mode == "on");
        return statusReply("Successfully set demo mode to " + mode);
    }
    if (name == OVCliCommand::showDemoMode)
        return modeReply(preferences.showVortiqSyncedIcons());
    if (name == OVCliCommand::setCURLLogs) {
        preferences.setEnableCURLlogs(mode == "on");
        return statusReply("Successfully set curl logs to " + mode);
    }
    if (name == OVCliCommand::showCURLLogs)
        return modeReply(preferences.enableCURLlogs());
    if (name == OVCliCommand::toggleDoubleClickCollaboration) {
        bool enable = flag(params, "enable");
        if (auto changed = preferences.updateDoubleClickCollaboration(enable); !changed)
            return errorReply(changed.error().message);
        return statusReply(std::string("Successfully ") + (enable ? "enabled" : "disabled") + " double-click collaboration");
    }
    // showDoubleClickCollaboration
    return nlohmann::json{{"enable", preferences.isDoubleClickCollaborationEnabled()}};
}

nlohmann::json DKCommandLineServicePreferencesUpdatesHandler::setProxy(const nlohmann::json& params)
{
    auto stored = m_preferences->proxySettings();
    auto proxyMode = text(params, "proxyMode");
    bool enabled = proxyMode ? *proxyMode == "enabled" : stored.proxyEnabled();
    auto username = text(params, "username");
    auto password = text(params, "password");
    // The tool checks the pairing before it calls; a lone user name does not make the proxy authenticate.
    bool requiresAuthentication = username.has_value() && password.has_value();
    m_preferences->updateProxySettings(OVProxySettings(enabled, text(params, "address").value_or(""),
                                                       decimalText(params, "port").value_or(""), requiresAuthentication,
                                                       username.value_or(""), password.value_or("")));
    m_preferences->updatePreferences();
    return statusReply("Successfully set proxy settings");
}

nlohmann::json DKCommandLineServicePreferencesUpdatesHandler::enableProxy(const nlohmann::json& params)
{
    auto stored = m_preferences->proxySettings();
    if (stored.address().empty())
        return errorReply("Proxy settings are not set");
    bool enable = flag(params, "enable");
    m_preferences->updateProxySettings(OVProxySettings(enable, stored.address(), stored.port(),
                                                       stored.requiresAuthentication(), stored.username(),
                                                       stored.password()));
    m_preferences->updatePreferences();
    return statusReply(std::string("Successfully ") + (enable ? "enabled" : "disabled") + " proxy settings");
}

nlohmann::json DKCommandLineServicePreferencesUpdatesHandler::showProxy()
{
    auto stored = m_preferences->proxySettings();
    nlohmann::json payload{{"enabled", stored.proxyEnabled()}, {"address", stored.address()}, {"port", stored.port()}};
    if (stored.requiresAuthentication())
        payload["username"] = stored.username();
    return payloadReply(std::move(payload));
}
