#include "FinderExtension/Connection/DKDataConnectorMonitor.h"

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"

namespace {

std::string textMember(const nlohmann::json& content, const char* key)
{
    if (!content.is_object())
        return {};
    auto found = content.find(key);
    return found != content.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

DKDataConnectorMonitor::DKDataConnectorMonitor(DKDataConnectorIPCConfigurationFile configurationFile)
    : m_configurationFile(std::move(configurationFile))
{
}

std::shared_ptr<OrvaneDriveClient> DKDataConnectorMonitor::createNewClientWithConfiguration(
    const nlohmann::json& configuration)
{
    DKLogDebug("Creating new Orvane Drive Client instance", (nlohmann::json{{"configuration", configuration}}));
    auto api = textMember(configuration, "api");
    auto notifications = textMember(configuration, "notifications");
    if (api.empty() || notifications.empty())
        return nullptr;
    auto transport =
        DKIPCTransportConfiguration::configuration(api, notifications, DKIPCTransportConfiguration::client);
    return OrvaneDriveClientFactory::clientWithTransportConfiguration(transport);
}

void DKDataConnectorMonitor::refresh()
{
    DKLogVerbose("Refreshing extension state...", nullptr);
    auto delegate = m_delegate.lock();
    if (!m_configurationFile.exists()) {
        if (m_running) {
            DKLogInfo("Orvane Drive Application terminated, stopping extension operations.", nullptr);
            m_running = false;
            if (delegate)
                delegate->dataConnectorMonitorDidLoseConnectionToApplication(*this);
        }
        return;
    }
    DKLogDebug("Application is running and IPC configuration file exists.", nullptr);
    if (!m_configurationFile.wasModified()) {
        DKLogDebug("Configuration file wasn't modified since last read", nullptr);
        return;
    }
    auto content = m_configurationFile.content();
    auto api = content ? textMember(*content, "api") : std::string();
    auto notifications = content ? textMember(*content, "notifications") : std::string();
    if (api.empty() || notifications.empty()) {
        DKLogError("Configuration file is not complete - missing ports.", nullptr);
        return;
    }
    // A ports file that names another host or someone else's socket is refused as a whole.
    const auto& runtimeFolder = m_configurationFile.runtimeFolder();
    if (!DKDataConnectorIPCConfigurationFile::isLocalEndpoint(api, runtimeFolder) ||
        !DKDataConnectorIPCConfigurationFile::isLocalEndpoint(notifications, runtimeFolder)) {
        DKLogError("Configuration file names endpoints that are not local - ignored.",
                   (nlohmann::json{{"ipcConfiguration", *content}, {"runtime_folder", runtimeFolder.string()}}));
        return;
    }
    auto client = createNewClientWithConfiguration(*content);
    if (!client) {
        DKLogError("Couldn't create Orvane Drive Client", (nlohmann::json{{"ipcConfiguration", *content}}));
        return;
    }
    DKLogDebug("Orvane Drive Application is running, refreshing data client", nullptr);
    m_running = true;
    if (delegate)
        delegate->dataConnectorMonitorDidRefreshWithNewClient(*this, client);
    auto status = client->connect();
    if (!status) {
        DKLogError("Orvane Drive Client cannot connect", (nlohmann::json{{"error", errorMessage(status.error())}}));
        return;
    }
    if (delegate)
        delegate->dataConnectorMonitorDidConnectToApplication(*this);
}
