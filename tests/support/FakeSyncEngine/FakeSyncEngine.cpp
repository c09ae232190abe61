#include "tests/support/FakeSyncEngine/FakeSyncEngine.h"

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::unique_ptr<FakeSyncEngine> FakeSyncEngine::start(const std::filesystem::path& folder)
{
    std::unique_ptr<FakeSyncEngine> engine(new FakeSyncEngine());
    engine->m_apiEndpoint = "ipc://" + (folder / "sync-api").string();
    engine->m_notifyEndpoint = "ipc://" + (folder / "sync-notify").string();
    engine->m_transport = DKIPCTransportZMQ::create(
        DispatchQueue::createSerial("test.fake-sync-engine.callbacks"),
        DKIPCTransportConfiguration::configuration(engine->m_apiEndpoint, engine->m_notifyEndpoint,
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
    m_transport.reset();  // joins the workers, which no longer wait
}

DKIPCTransportConfiguration FakeSyncEngine::clientConfiguration() const
{
    return DKIPCTransportConfiguration::configuration(m_apiEndpoint, m_notifyEndpoint, DKIPCTransportConfiguration::client);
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
    m_drives.insert(driveId);
}

std::set<std::string> FakeSyncEngine::drives() const
{
    std::lock_guard lock(m_mutex);
    return m_drives;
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

std::optional<nlohmann::json> FakeSyncEngine::answer(const nlohmann::json& request)
{
    auto method = request.value("method", std::string());
    auto params = request.contains("params") ? request["params"] : nlohmann::json();
    std::string driveId;
    if (params.is_object() && params.contains("drive_id") && params["drive_id"].is_string())
        driveId = params["drive_id"].get<std::string>();
    std::unique_lock lock(m_mutex);
    m_calls.push_back({method, params});
    m_changed.notify_all();
    if (!driveId.empty() && m_unanswered.contains(driveId)) {
        m_changed.wait(lock, [&] { return m_stopping; });
        return std::nullopt;
    }
    if (method == "ping") {
        auto drives = nlohmann::json::object();
        for (const auto& id : m_drives)
            drives[id] = nlohmann::json::object();
        return nlohmann::json{{"drives", drives}};
    }
    if (method == "add_drive")
        m_drives.insert(driveId);
    if (method == "remove_drive")
        m_drives.erase(driveId);
    if (method == "stats") {
        if (auto found = m_stats.find(driveId); found != m_stats.end())
            return found->second;
        return nlohmann::json{{"error", {{"message", "Unknown drive"}}}};
    }
    return nlohmann::json::object();
}
