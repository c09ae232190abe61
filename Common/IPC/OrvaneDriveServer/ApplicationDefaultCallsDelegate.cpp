/*
 * Serves the application's own calls by comparing the full method name and running the function
 * the shell supplied for it. Nothing is cached, so each status call reads the connection state
 * afresh.
 */
#include "Common/IPC/OrvaneDriveServer/ApplicationDefaultCallsDelegate.h"

#include "Common/IPC/OrvaneDriveServer/IPCLogMasking.h"
#include "Common/IPCNames/OVIPCRequestMethodName.h"
#include "Common/Logger/DKLogger.h"

ApplicationDefaultCallsDelegate::ApplicationDefaultCallsDelegate(std::function<ApplicationConnectionStatus()> connectionStatus,
                                                                 std::function<void()> openOfflineManager)
    : m_connectionStatus(std::move(connectionStatus)), m_openOfflineManager(std::move(openOfflineManager))
{
}

std::optional<nlohmann::json> ApplicationDefaultCallsDelegate::didReceiveCall(const std::string& method,
                                                                              const nlohmann::json& params,
                                                                              std::optional<Error>&)
{
    DKLogInfo("Application received IPC call", IPCLogMasking::callLoggingParams(method, params));
    if (method == OVIPCRequestMethodName::openOfflineManager) {
        // Calling an empty std::function throws std::bad_function_call, hence the check.
        if (m_openOfflineManager)
            m_openOfflineManager();
        // The caller gets the same empty reply whether or not there was a function to run.
        return std::nullopt;
    }
    if (method == OVIPCRequestMethodName::connectionStatus) {
        // Without a function the struct's defaults are reported, so the reply still has its four
        // members: false, an empty list, false and false.
        ApplicationConnectionStatus status = m_connectionStatus ? m_connectionStatus() : ApplicationConnectionStatus{};
        return nlohmann::json{{"status", status.status},
                              {"offlineDriveIds", status.offlineDriveIds},
                              {"syncEnabled", status.syncEnabled},
                              {"interfaceEnabled", status.interfaceEnabled}};
    }
    return std::nullopt;
}
