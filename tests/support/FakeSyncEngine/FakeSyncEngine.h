// The external sync engine as the application talks to it, for tests: a real ZeroMQ JSON-RPC server bound
// to ipc:// endpoints in a folder the test gives. It keeps the drives added to it ("add_drive",
// "remove_drive"), answers "ping" with them, answers "stats" for a drive with the statistics the test set,
// acknowledges the other drive requests with an empty object, and records every call. A drive can be made
// to go unanswered (the request waits until the engine stops), as a hung engine does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"

class DKIPCTransportZMQ;

// Thread-safe: all methods; m_mutex guards the drive table, the replies and the recorded calls. Requests
// are answered on the transport's worker threads.
class FakeSyncEngine {
public:
    struct Call {
        std::string method;
        nlohmann::json params;
    };

    // Binds "<folder>/sync-api" and "<folder>/sync-notify"; none when the server cannot start.
    static std::unique_ptr<FakeSyncEngine> start(const std::filesystem::path& folder);
    // Releases unanswered requests, then closes the server.
    ~FakeSyncEngine();

    // What a client of this engine connects to (the client endpoint type).
    DKIPCTransportConfiguration clientConfiguration() const;

    // The answer to "stats" for the drive id (any JSON value); a drive without one is answered with
    // {"error": {"message": "Unknown drive"}}, an object without statistics.
    void setStats(const std::string& driveId, nlohmann::json statistics);
    // Requests about this drive id are never answered (until the engine stops).
    void setUnanswered(const std::string& driveId);
    void addDrive(const std::string& driveId);

    std::set<std::string> drives() const;
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const std::string& method) const;
    // Waits until `done` holds for the recorded calls, at most `timeout`.
    bool waitFor(const std::function<bool(const std::vector<Call>&)>& done, std::chrono::milliseconds timeout);

private:
    FakeSyncEngine() = default;
    std::optional<nlohmann::json> answer(const nlohmann::json& request);

    std::string m_apiEndpoint;
    std::string m_notifyEndpoint;
    std::shared_ptr<DKIPCTransportZMQ> m_transport;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::set<std::string> m_drives;
    std::map<std::string, nlohmann::json> m_stats;
    std::set<std::string> m_unanswered;
    std::vector<Call> m_calls;
};
