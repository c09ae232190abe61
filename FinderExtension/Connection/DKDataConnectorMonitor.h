// Decides when the extension builds a new IPC client: the presence of the ports file and its
// modification date are the only signals. A changed file always gives a new client, even with the same
// endpoints (the application restarted); a vanished file while running reports the lost connection once.
#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "FinderExtension/Connection/DKDataConnectorIPCConfigurationFile.h"
#include "FinderExtension/Connection/DKDataConnectorMonitorDelegate.h"

class OrvaneDriveClient;

// Thread: refresh() runs on one thread at a time (the module's main thread, or tests' own); the owner
// calls refresh() every kRefreshInterval (the module from a GLib timeout).
class DKDataConnectorMonitor {
public:
    static constexpr int kRefreshIntervalMilliseconds = 5000;

    explicit DKDataConnectorMonitor(DKDataConnectorIPCConfigurationFile configurationFile);

    void setDelegate(std::weak_ptr<DKDataConnectorMonitorDelegate> delegate) { m_delegate = std::move(delegate); }
    // The decision step: one look at the file, at most one new client.
    void refresh();
    bool isRunning() const { return m_running; }
    const DKDataConnectorIPCConfigurationFile& configurationFile() const { return m_configurationFile; }

    // An unconnected client for the content's "api" and "notifications", or none when either is missing.
    static std::shared_ptr<OrvaneDriveClient> createNewClientWithConfiguration(const nlohmann::json& configuration);

private:
    DKDataConnectorIPCConfigurationFile m_configurationFile;
    std::weak_ptr<DKDataConnectorMonitorDelegate> m_delegate;
    bool m_running = false;
};
