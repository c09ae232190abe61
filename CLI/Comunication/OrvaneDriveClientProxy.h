// The tool's connection to the application: wraps one IPC client for the endpoints of the ports file,
// connects it on request (never by itself, so the help never touches the channel), forwards calls and
// hands incoming notifications to the handler registered under their name.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CLI/Executor/CLIClient.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"

// Owner: the command executor (std::shared_ptr; the IPC client holds it weakly as its delegate).
// Thread-safe: all methods; m_mutex guards the handlers. Calls and connection run on the command's
// thread; notifications arrive on the client's callbacks queue.
class OrvaneDriveClientProxy : public CLIClient,
                               public OrvaneDriveClientDelegate,
                               public std::enable_shared_from_this<OrvaneDriveClientProxy> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.cli.client.error";

    // Creates the client over the configuration and becomes its delegate; not connected.
    static std::shared_ptr<OrvaneDriveClientProxy> clientWithTransportConfiguration(
        const DKIPCTransportConfiguration& configuration);

    // Both endpoints non-empty: the client's connection; otherwise the configuration message (domain
    // kErrorDomain, code -1) built from the configuration issue.
    [[nodiscard]] Status connect() override;
    bool isConnected() const override;
    void close();
    void call(const std::string& method, const nlohmann::json& params, Success success, Failure failure) override;
    void registerNotificationHandler(NotificationHandler handler, const std::string& name) override;

    void setConfigurationIssue(std::optional<std::string> issue) { m_configurationIssue = std::move(issue); }
    const std::optional<std::string>& configurationIssue() const { return m_configurationIssue; }
    const DKIPCTransportConfiguration& transportConfiguration() const { return m_transportConfiguration; }

    void orvaneDriveClientDidReceiveNotification(
        OrvaneDriveClient& client, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override;
    // The same delivery by name, for tests.
    void deliverNotification(const std::string& name, const nlohmann::json& params);

private:
    explicit OrvaneDriveClientProxy(const DKIPCTransportConfiguration& configuration);

    // Set once in creation (before the proxy is shared).
    DKIPCTransportConfiguration m_transportConfiguration;
    std::shared_ptr<OrvaneDriveClient> m_orvaneDriveClient;
    std::optional<std::string> m_configurationIssue;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::map<std::string, NotificationHandler> m_notificationHandlers;
};
