// The external sync engine as the application talks to it, for tests: a real ZeroMQ JSON-RPC server bound
// to ipc:// endpoints (in a folder the test gives, or the endpoints given). It keeps the drives added to it
// ("add_drive", "remove_drive"), answers "ping" with them, runs sync batches (by a function the program
// gives, else empty ones), holding them while sync is disabled, answers "stats" for a drive with the statistics
// the test set, answers every other engine request with the members its callers read (subscribed paths,
// connected folders, batch status, recent and skipped paths, settings), publishes the "DS" notifications
// that a request causes, and records every call. A drive can be made to go unanswered (the request waits
// until the engine stops), as a hung engine does.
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
#include "Platform/Dispatch/DispatchQueue.h"

class DKIPCTransportZMQ;

// Thread-safe: all methods; m_mutex guards the engine's state, the replies and the recorded calls.
// Requests are answered on the transport's worker threads; notifications go out on a serial queue of
// their own, after the reply of the request that caused them.
class FakeSyncEngine {
public:
    struct Call {
        std::string method;
        nlohmann::json params;
    };
    struct Options {
        std::string apiEndpoint;
        std::string notifyEndpoint;
        // When set: the state is read from and kept in "state.json" there (0600), and every request is
        // appended to "requests.jsonl" (0600) with its secrets ("oauth_token", "passwd") masked.
        std::optional<std::filesystem::path> stateFolder;
        // Called on the worker before a request is answered (it may wait, or end the process).
        std::function<void(const std::string& method)> beforeAnswer;
        // When set, a sync batch of a drive runs this (on the engine's batch queue, after the reply of the
        // request that caused it): given the drive id, its "add_drive" fields, its subscriptions
        // ({root: {"state", "excluded_paths"}}), its connected folders ({cloud: {"local_path"}}) and its
        // mirror record (kept between batches, changed in place), it answers {"status" (a batch result),
        // "uploaded" and "downloaded" (cloud paths), "skips" (the drive's skips after the batch, each
        // {"path", "skip_code", "skip_time", "location_id", "op_info"}; a skip the engine listed before
        // keeps the time it had then)}. Unset: a batch ends at once, successfully and with nothing
        // transferred.
        std::function<nlohmann::json(const std::string& driveId, const nlohmann::json& drive,
                                     const nlohmann::json& subscriptions, const nlohmann::json& connected,
                                     nlohmann::json& mirror)>
            runBatch;
    };
    static constexpr const char* kMaskedSecret = "<secret>";

    // Binds "<folder>/sync-api" and "<folder>/sync-notify"; none when the server cannot start.
    static std::unique_ptr<FakeSyncEngine> start(const std::filesystem::path& folder);
    // Binds the endpoints of the options; none when the server cannot start.
    static std::unique_ptr<FakeSyncEngine> start(Options options);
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
    // Publishes one notification frame: "DS" and {"method", "params"}.
    void publish(const std::string& method, nlohmann::json params);

    std::set<std::string> drives() const;
    // The engine's state: "drives" (each with the fields of "add_drive"), "subscriptions",
    // "connected_folders", "settings", "sync_enabled".
    nlohmann::json state() const;
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const std::string& method) const;
    // Waits until `done` holds for the recorded calls, at most `timeout`.
    bool waitFor(const std::function<bool(const std::vector<Call>&)>& done, std::chrono::milliseconds timeout);
    // Whether "terminate" was answered.
    bool terminateRequested() const;
    // A batch for every started drive ("start_sync", not stopped since) while sync is enabled; one that
    // transfers nothing and changes no skip is not reported. For a periodic look at both sides.
    void syncStartedDrives();

private:
    FakeSyncEngine() = default;
    std::optional<nlohmann::json> answer(const nlohmann::json& request);
    // Under m_mutex: the reply, and the notifications the request causes.
    nlohmann::json answerLocked(const std::string& method, const nlohmann::json& params, const std::string& driveId,
                                std::vector<std::pair<std::string, nlohmann::json>>& notifications);
    void saveLocked() const;
    // Under m_mutex: a batch of the drive after the current reply (held while sync is disabled).
    void scheduleBatchLocked(const std::string& driveId, bool reportAlways,
                             std::vector<std::pair<std::string, nlohmann::json>>& notifications);
    void runBatch(const std::string& driveId, int batchId, bool reportAlways);
    void journalLocked(const std::string& method, const nlohmann::json& params) const;

    Options m_options;
    std::shared_ptr<DKIPCTransportZMQ> m_transport;
    DispatchQueuePtr m_publishQueue;
    DispatchQueuePtr m_batchQueue;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    bool m_terminateRequested = false;
    nlohmann::json m_state;
    std::map<std::string, nlohmann::json> m_stats;
    std::set<std::string> m_unanswered;
    std::set<std::string> m_scheduledBatches;  // drives with a batch waiting on the batch queue
    struct PendingBatch {
        std::string driveId;
        int batchId = 0;
        bool reportAlways = false;
    };
    std::vector<PendingBatch> m_pendingBatches;  // scheduled by the request being answered
    std::vector<Call> m_calls;
};
