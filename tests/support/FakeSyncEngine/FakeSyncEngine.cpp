#include "tests/support/FakeSyncEngine/FakeSyncEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Platform/FileSystem/AtomicFile.h"
#include <algorithm>

namespace {

constexpr const char* kStateFileName = "state.json";
constexpr const char* kJournalFileName = "requests.jsonl";

// One frame of the engine's notification channel: the topic "DS", then the message.
class DSNotification final : public DKIPCTransportNotificationProtocol {
public:
    DSNotification(std::string method, nlohmann::json params) : m_method(std::move(method)), m_params(std::move(params)) {}
    Expected<std::string> rawData() const override
    {
        return "DS" + nlohmann::json{{"method", m_method}, {"params", m_params}}.dump(-1, ' ', false,
                                                                                       nlohmann::json::error_handler_t::replace);
    }
    std::optional<std::string> name() const override { return m_method; }
    const nlohmann::json& params() const override { return m_params; }
    std::string topic() const override { return "DS"; }

private:
    std::string m_method;
    nlohmann::json m_params;
};

nlohmann::json emptyState()
{
    return {{"drives", nlohmann::json::object()},       {"subscriptions", nlohmann::json::object()},
            {"connected_folders", nlohmann::json::object()}, {"settings", nlohmann::json::object()},
            {"sync_enabled", true},                         {"next_batch", 1}};
}

std::vector<std::string> pathsOf(const nlohmann::json& params)
{
    std::vector<std::string> paths;
    if (params.is_object() && params.contains("path") && params["path"].is_array()) {
        for (const auto& path : params["path"])
            if (path.is_string())
                paths.push_back(path.get<std::string>());
    }
    return paths;
}

std::string stringOf(const nlohmann::json& params, const char* key)
{
    if (params.is_object() && params.contains(key) && params[key].is_string())
        return params[key].get<std::string>();
    return {};
}

// The request as the journal keeps it: every secret value replaced.
nlohmann::json masked(nlohmann::json value)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if ((key == "oauth_token" || key == "passwd") && member.is_string())
                member = FakeSyncEngine::kMaskedSecret;
            else
                member = masked(member);
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            element = masked(element);
    }
    return value;
}

}  // namespace

std::unique_ptr<FakeSyncEngine> FakeSyncEngine::start(const std::filesystem::path& folder)
{
    Options options;
    options.apiEndpoint = "ipc://" + (folder / "sync-api").string();
    options.notifyEndpoint = "ipc://" + (folder / "sync-notify").string();
    return start(std::move(options));
}

std::unique_ptr<FakeSyncEngine> FakeSyncEngine::start(Options options)
{
    std::unique_ptr<FakeSyncEngine> engine(new FakeSyncEngine());
    engine->m_options = std::move(options);
    engine->m_state = emptyState();
    if (engine->m_options.stateFolder) {
        if (auto text = readWholeFile(*engine->m_options.stateFolder / kStateFileName)) {
            auto stored = nlohmann::json::parse(*text, nullptr, false);
            if (stored.is_object())
                engine->m_state.update(stored);
        }
    }
    engine->m_publishQueue = DispatchQueue::createSerial("test.fake-sync-engine.notifications");
    engine->m_transport = DKIPCTransportZMQ::create(
        DispatchQueue::createSerial("test.fake-sync-engine.callbacks"),
        DKIPCTransportConfiguration::configuration(engine->m_options.apiEndpoint, engine->m_options.notifyEndpoint,
                                                   DKIPCTransportConfiguration::server),
        DKIPCTransportJSONRPCRequest::requestClass(), DKIPCTransportGenericNotification::notificationClass());
    auto* self = engine.get();
    engine->m_transport->listenForIncomingDataWithBlock(
        [self](const nlohmann::json& request) { return self->answer(request); });
    if (!engine->m_transport->run())
        return nullptr;
    return engine;
}

FakeSyncEngine::~FakeSyncEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_publishQueue)
        m_publishQueue->sync([] {});  // notifications under way go out first
    m_transport.reset();  // joins the workers, which no longer wait
}

DKIPCTransportConfiguration FakeSyncEngine::clientConfiguration() const
{
    return DKIPCTransportConfiguration::configuration(m_options.apiEndpoint, m_options.notifyEndpoint,
                                                      DKIPCTransportConfiguration::client);
}

void FakeSyncEngine::setStats(const std::string& driveId, nlohmann::json statistics)
{
    std::lock_guard lock(m_mutex);
    m_stats[driveId] = std::move(statistics);
}

void FakeSyncEngine::setUnanswered(const std::string& driveId)
{
    std::lock_guard lock(m_mutex);
    m_unanswered.insert(driveId);
}

void FakeSyncEngine::addDrive(const std::string& driveId)
{
    std::lock_guard lock(m_mutex);
    if (!m_state["drives"].contains(driveId))
        m_state["drives"][driveId] = {{"drive_id", driveId}};
}

void FakeSyncEngine::publish(const std::string& method, nlohmann::json params)
{
    DSNotification notification(method, std::move(params));
    (void)m_transport->postNotification(notification);
}

std::set<std::string> FakeSyncEngine::drives() const
{
    std::lock_guard lock(m_mutex);
    std::set<std::string> ids;
    for (const auto& [id, drive] : m_state["drives"].items())
        ids.insert(id);
    return ids;
}

nlohmann::json FakeSyncEngine::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::vector<FakeSyncEngine::Call> FakeSyncEngine::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FakeSyncEngine::Call> FakeSyncEngine::callsOf(const std::string& method) const
{
    std::vector<Call> found;
    for (auto& call : calls()) {
        if (call.method == method)
            found.push_back(std::move(call));
    }
    return found;
}

bool FakeSyncEngine::waitFor(const std::function<bool(const std::vector<Call>&)>& done, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return done(m_calls); });
}

bool FakeSyncEngine::terminateRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_terminateRequested;
}

void FakeSyncEngine::saveLocked() const
{
    if (m_options.stateFolder)
        (void)writeFileAtomically(*m_options.stateFolder / kStateFileName, m_state.dump(), 0600);
}

void FakeSyncEngine::journalLocked(const std::string& method, const nlohmann::json& params) const
{
    if (!m_options.stateFolder)
        return;
    auto line = nlohmann::json{{"method", method}, {"params", masked(params)}}.dump(
                    -1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    auto path = *m_options.stateFolder / kJournalFileName;
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    (void)!::write(descriptor, line.data(), line.size());
    ::close(descriptor);
}

std::optional<nlohmann::json> FakeSyncEngine::answer(const nlohmann::json& request)
{
    auto method = request.value("method", std::string());
    auto params = request.contains("params") ? request["params"] : nlohmann::json();
    auto driveId = stringOf(params, "drive_id");
    {
        std::unique_lock lock(m_mutex);
        m_calls.push_back({method, params});
        journalLocked(method, params);
        m_changed.notify_all();
        if (!driveId.empty() && m_unanswered.contains(driveId)) {
            m_changed.wait(lock, [&] { return m_stopping; });
            return std::nullopt;
        }
    }
    if (m_options.beforeAnswer)
        m_options.beforeAnswer(method);
    std::vector<std::pair<std::string, nlohmann::json>> notifications;
    nlohmann::json reply;
    {
        std::lock_guard lock(m_mutex);
        reply = answerLocked(method, params, driveId, notifications);
        saveLocked();
    }
    if (!notifications.empty()) {
        // Shortly after the reply, which the worker sends once this returns.
        m_publishQueue->after(std::chrono::milliseconds(20), [this, notifications = std::move(notifications)] {
            for (const auto& [name, parameters] : notifications)
                publish(name, parameters);
        });
    }
    return reply;
}

nlohmann::json FakeSyncEngine::answerLocked(const std::string& method, const nlohmann::json& params,
                                            const std::string& driveId,
                                            std::vector<std::pair<std::string, nlohmann::json>>& notifications)
{
    auto& drives = m_state["drives"];
    auto& subscriptions = m_state["subscriptions"];
    auto& connected = m_state["connected_folders"];
    auto ok = nlohmann::json::object();
    auto refusal = [](const std::string& message) { return nlohmann::json{{"error", {{"message", message}}}}; };
    auto subscribedPaths = [&] {
        return subscriptions.contains(driveId) ? subscriptions[driveId] : nlohmann::json::object();
    };
    auto endOfBatch = [&] {
        int batch = m_state.value("next_batch", 1);
        m_state["next_batch"] = batch + 1;
        notifications.emplace_back("sync_status_update",
                                   nlohmann::json{{"drive_id", driveId},
                                                  {"batch_id", batch},
                                                  {"upload", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                                                  {"download", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                                                  {"path_info", {{"remaining_uploads", 0}, {"remaining_downloads", 0}}},
                                                  {"end_of_sync_message",
                                                   {{"status", "success"}, {"subscribed_paths", subscribedPaths()}}}});
    };

    if (method == "ping") {
        auto known = nlohmann::json::object();
        for (const auto& [id, drive] : drives.items())
            known[id] = nlohmann::json::object();
        return {{"drives", known}};
    }
    if (method == "add_drive" || method == "update_drive") {
        auto& drive = drives[driveId];
        if (!drive.is_object())
            drive = nlohmann::json::object();
        for (const auto& [key, value] : params.items())
            drive[key] = value;
        return ok;
    }
    if (method == "remove_drive") {
        drives.erase(driveId);
        subscriptions.erase(driveId);
        connected.erase(driveId);
        notifications.emplace_back("drive_removed", nlohmann::json{{"drive_id", driveId}});
        return ok;
    }
    if (method == "stats") {
        if (auto found = m_stats.find(driveId); found != m_stats.end())
            return found->second;
        return refusal("Unknown drive");
    }
    if (method == "start_sync" || method == "trigger_sync") {
        endOfBatch();
        return ok;
    }
    if (method == "subscribe_path") {
        for (const auto& path : pathsOf(params))
            subscriptions[driveId][path] = {{"state", 0x2}, {"excluded_paths", nlohmann::json::array()}};
        notifications.emplace_back("subscription_changed", nlohmann::json{{"drive_id", driveId}, {"paths", pathsOf(params)}});
        endOfBatch();
        return ok;
    }
    if (method == "unsubscribe_path" || method == "unsubscribe_all") {
        if (method == "unsubscribe_all")
            subscriptions.erase(driveId);
        else if (subscriptions.contains(driveId))
            for (const auto& path : pathsOf(params))
                subscriptions[driveId].erase(path);
        notifications.emplace_back("subscription_changed", nlohmann::json{{"drive_id", driveId}, {"paths", pathsOf(params)}});
        return ok;
    }
    if (method == "include_path" || method == "exclude_path") {
        for (const auto& path : pathsOf(params)) {
            if (!subscriptions.contains(driveId))
                continue;
            for (auto& [root, details] : subscriptions[driveId].items()) {
                if (!path.starts_with(root))
                    continue;
                auto& excluded = details["excluded_paths"];
                excluded.erase(std::remove(excluded.begin(), excluded.end(), path), excluded.end());
                if (method == "exclude_path")
                    excluded.push_back(path);
            }
        }
        notifications.emplace_back("exclusion_changed", nlohmann::json{{"drive_id", driveId}, {"paths", pathsOf(params)}});
        return ok;
    }
    if (method == "get_subscribed_paths")
        return {{"subscribed_paths", subscribedPaths()}};
    if (method == "notify_path_status") {
        notifications.emplace_back("path_status_update",
                                   nlohmann::json{{"drive_id", driveId},
                                                  {"paths", {{{"path", stringOf(params, "path")}, {"status", "synced"}}}}});
        return ok;
    }
    if (method == "register_connected_folder") {
        auto cloudPath = stringOf(params, "cloud_path");
        auto localPath = stringOf(params, "local_path");
        if (connected.contains(driveId)) {
            for (const auto& [cloud, folder] : connected[driveId].items())
                if (folder.value("local_path", "") == localPath)
                    return refusal("The local folder is connected already");
        }
        connected[driveId][cloudPath] = {{"local_path", localPath}};
        notifications.emplace_back("connected_folder_registered",
                                   nlohmann::json{{"drive_id", driveId}, {"local_path", localPath}, {"cloud_path", cloudPath}});
        return ok;
    }
    if (method == "unregister_connected_folder") {
        auto localPath = stringOf(params, "local_path");
        if (connected.contains(driveId)) {
            for (const auto& [cloud, folder] : connected[driveId].items()) {
                if (folder.value("local_path", "") != localPath)
                    continue;
                notifications.emplace_back("connected_folder_unregistered",
                                           nlohmann::json{{"drive_id", driveId}, {"local_path", localPath}, {"cloud_path", cloud}});
                connected[driveId].erase(cloud);
                return ok;
            }
        }
        return refusal("The local folder is not connected");
    }
    if (method == "get_connected_folders")
        return connected.contains(driveId) ? connected[driveId] : nlohmann::json::object();
    if (method == "get_recent_paths" || method == "get_skipped_paths")
        return {{"drive_id", driveId}, {"paths", nlohmann::json::array()}};
    if (method == "ignore_skip") {
        auto paths = params.is_object() && params.contains("paths") ? params["paths"] : nlohmann::json::array();
        notifications.emplace_back("paths_ignored", nlohmann::json{{"drive_id", driveId}, {"paths", paths}});
        return ok;
    }
    if (method == "get_batch_status") {
        auto batch = params.is_object() && params.contains("batch_id") ? params["batch_id"] : nlohmann::json(0);
        return {{"batch_id", batch}, {"status", "success"}, {"skips", 0},
                {"start_time", "2026-01-01T00:00:00Z"}, {"end_time", "2026-01-01T00:00:01Z"}};
    }
    if (method == "update_settings") {
        m_state["settings"] = params;
        return ok;
    }
    if (method == "enable_sync" || method == "disable_sync") {
        m_state["sync_enabled"] = method == "enable_sync";
        return ok;
    }
    if (method == "terminate") {
        m_terminateRequested = true;
        m_changed.notify_all();
        return ok;
    }
    return ok;  // "perform_network_diagnostics", "prepare_logs" and what else comes: acknowledged
}
