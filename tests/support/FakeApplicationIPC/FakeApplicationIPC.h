// The application's side of the daemon's IPC calls, for tests: a real IPC server (ZeroMQ on ipc://
// endpoints in a folder the test gives) that answers "drives_details" with the drive the test set, answers
// every other call with an empty object, records every call, and publishes notifications to the daemons.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"

// Thread-safe: all methods; m_mutex guards the replies, the recorded calls and the hold.
class FakeApplicationIPC {
public:
    struct Call {
        std::string method;
        nlohmann::json params;
    };

    // Binds "<folder>/api" and "<folder>/notify"; none when the server cannot start.
    static std::unique_ptr<FakeApplicationIPC> start(const std::filesystem::path& folder);
    ~FakeApplicationIPC();

    // The reply to "drives_details": the drive, a token and empty preferences. The drive's
    // "mountPoint" is `mountRoot`/`driveName`; the domain is the fake cloud's address.
    static nlohmann::json driveDetails(const std::string& driveId, const std::string& driveName,
                                       const std::filesystem::path& mountRoot, const std::string& domainURL);
    // none: "drives_details" is answered with an empty reply, as the application answers an unknown drive.
    void setDriveDetails(std::optional<nlohmann::json> reply);
    // The reply to another method (instead of the empty object); none: an empty reply.
    void setReply(const std::string& method, std::optional<nlohmann::json> reply);

    std::string apiEndpoint() const { return m_apiEndpoint; }
    std::string notifyEndpoint() const { return m_notifyEndpoint; }

    // From the "filesystem_status" call that reports `status` on, the calls' queue is busy, as the
    // application's is while one of its calls waits (for the service, say): that call and every later one
    // are recorded at once and answered only after releaseHeldCalls() or at the fake's end.
    void holdCallsFromStatus(int status);
    void releaseHeldCalls();

    // Publishes a notification to every connected daemon.
    bool publish(const std::string& name, const nlohmann::json& params);
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const std::string& method) const;
    // The "status" values of the "filesystem_status" calls so far, in order.
    std::vector<int> statuses() const;
    // Waits until `done` holds for the recorded calls, at most `timeout`.
    bool waitFor(const std::function<bool(const std::vector<Call>&)>& done, std::chrono::milliseconds timeout);
    bool waitForStatus(int status, std::chrono::milliseconds timeout);

private:
    class Delegate;
    FakeApplicationIPC() = default;
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params);

    std::string m_apiEndpoint;
    std::string m_notifyEndpoint;
    std::shared_ptr<OrvaneDriveServer> m_server;
    std::shared_ptr<Delegate> m_delegate;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<nlohmann::json> m_driveDetails;
    std::map<std::string, std::optional<nlohmann::json>> m_replies;
    std::vector<Call> m_calls;
    std::optional<int> m_holdFromStatus;
    bool m_holding = false;  // the call with that status came
    bool m_released = false;
};
