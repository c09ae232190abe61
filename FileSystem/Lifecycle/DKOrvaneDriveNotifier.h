// Tells the application what happened to the daemon's volume ("filesystem_status") and asks it to show
// alerts ("filesystem_alert"), through the daemon's IPC client. The reply's content is never used: any
// reply is success, a failure of the client is failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "FileSystem/Lifecycle/Mounter/DKOrvaneDriveNotifierProtocol.h"

// An alert for the application to show; any text may be absent.
struct DKAlertInfo {
    std::optional<std::string> buttonTitle;
    std::optional<std::string> messageText;
    std::optional<std::string> informativeText;

    // {"DKAlert": {"buttonTitle" (the generic "OK" when absent), "msgText", "informText" (each only when set)}}
    nlohmann::json serialized() const;
};

// Owner: the daemon's shared state (DaemonState). Thread-safe: all methods (no state but the client);
// every completion runs on the client's callbacks queue "com.orvane.ipc.client.callbacks.queue".
class DKOrvaneDriveNotifier : public DKOrvaneDriveNotifierProtocol {
public:
    // The value of "filesystem_status" for a token that the service rejected.
    static constexpr uint64_t kStatusAuthenticationRejected = 4;

    explicit DKOrvaneDriveNotifier(std::shared_ptr<OrvaneDriveClient> client);

    // Sends the status with the current user's drive, user and token data (see FileSystemStatusValues);
    // `info` is the current user's info and only names the drive in the log. The completion gets no error
    // on success, the client's error on failure.
    void postStatus(OrvaneFileSystemStatus status, const nlohmann::json& info,
                    std::function<void(const std::optional<Error>& error)> completion) override;
    void postStatusValue(uint64_t status, const nlohmann::json& info,
                         std::function<void(const std::optional<Error>& error)> completion);
    void postAlertInfo(const DKAlertInfo& alert);

private:
    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveClient> m_client;
};
