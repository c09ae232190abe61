// The handler of the IPC prefix "analytics": "analytics_fireEvent" {"kind", "data"} from the daemons and
// the file-manager extension becomes a descriptor fired through the facade. The reply is always
// {"status": "ok"} for that call, {"status": "error"} for any other name of the prefix.
#pragma once

#include <memory>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"

class Analytics;
class OrvaneDriveServer;

// Owner: the application delegate and the dispatcher (std::shared_ptr). Queue: the IPC server's callback
// queue. Thread-safe: no state changes after construction.
class OVAnalyticsService final : public OrvaneDriveServerDelegate {
public:
    static constexpr const char* kFireEventMethod = "analytics_fireEvent";
    // A descriptor larger than this is refused unread: no event, no file.
    static constexpr std::size_t kMaxDescriptorBytes = 1024 * 1024;

    // analytics: the facade the events go to (the shared one unless a test gives its own); must outlive
    // the service.
    explicit OVAnalyticsService(std::shared_ptr<OrvaneDriveServer> server, Analytics* analytics = nullptr);
    static std::shared_ptr<OVAnalyticsService> serviceWithOrvaneDriveServer(std::shared_ptr<OrvaneDriveServer> server);

    bool start() { return true; }
    bool stop() { return false; }
    unsigned status() const { return 0; }

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;

    static const nlohmann::json& successReply();
    static const nlohmann::json& failureReply();

private:
    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveServer> m_orvaneDriveServer;
    Analytics& m_analytics;
};
