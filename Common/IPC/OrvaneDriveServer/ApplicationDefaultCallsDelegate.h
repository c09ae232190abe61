// The application's answer to calls that no prefix service takes: "connection_status" answers the
// connection state, "open_offline_manager" asks the user interface to show the offline-folders window,
// every other name answers nothing and sets no error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"

// Value type: what "connection_status" reports.
struct ApplicationConnectionStatus {
    bool status = false;  // an internet connection exists
    std::vector<std::string> offlineDriveIds;
    bool syncEnabled = false;
    bool interfaceEnabled = false;
};

// Owner: the application. Queue: the server's callbacks queue. The two functions are given by the
// application shell: the connection monitor's state, and a request to show the window (which the shell
// hands to its main queue; it must not block).
class ApplicationDefaultCallsDelegate : public OrvaneDriveServerDelegate {
public:
    ApplicationDefaultCallsDelegate(std::function<ApplicationConnectionStatus()> connectionStatus,
                                    std::function<void()> openOfflineManager);

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

private:
    // Set once in the constructor.
    const std::function<ApplicationConnectionStatus()> m_connectionStatus;
    const std::function<void()> m_openOfflineManager;
};
