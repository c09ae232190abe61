// The fake cloud's on-premises appliance: a second HTTP(S) listener over the cloud's tree and tokens, with
// its own port, request record, faults, health mode and synced folders; and the cloud's side of it (the
// health-check ping and the discovery of appliances).
#include <algorithm>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

// The listener lives while it runs; the rest (options, record, faults) lasts from the first start until
// the cloud stops, guarded by the cloud's mutex.
struct FakeCloud::State::Appliance {
    ApplianceOptions options;
    int port = 0;
    std::vector<RecordedRequest> requests;
    std::vector<Fault> faults;
    std::optional<nlohmann::json> discoveredDevices;
    // Touched only by start and stop (the caller's thread, never by the listener's threads).
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
};

namespace {

bool atOrUnder(const std::string& path, const std::string& folder)
{
    if (folder == "/" || path == folder)
        return true;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

nlohmann::json deviceJSON(const FakeCloud::ApplianceOptions& options, int port)
{
    return {{"deviceId", options.deviceId}, {"version", options.version}, {"deviceName", options.deviceName},
            {"hostname", "localhost:" + std::to_string(port)}, {"ipAddress", "127.0.0.1"}};
}

}  // namespace

bool FakeCloud::State::handleApplianceRoutes(const std::string& path, const httplib::Request& request,
                                             httplib::Response& response)
{
    if (path == kPingPath && (request.method == "HEAD" || request.method == "GET")) {
        response.status = 200;
        return true;
    }
    if (path == "/rest/public/1.0/desktopAppDiscovery" && request.method == "GET") {
        nlohmann::json devices = nlohmann::json::array();
        {
            std::lock_guard lock(mutex);
            if (appliance && appliance->discoveredDevices)
                devices = *appliance->discoveredDevices;
            else if (appliance && appliance->port != 0)
                devices.push_back(deviceJSON(appliance->options, appliance->port));
        }
        response.status = 200;
        response.set_content(devices.dump(), "application/json");
        return true;
    }
    return false;
}

void FakeCloud::State::stopAppliance()
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    {
        std::lock_guard lock(mutex);
        if (!appliance || !appliance->server)
            return;
        server = std::move(appliance->server);
        thread = std::move(appliance->thread);
    }
    server->stop();
    if (thread.joinable())
        thread.join();
}

std::expected<void, std::string> FakeCloud::startAppliance(std::optional<ApplianceOptions> options)
{
    State& state = *m_state;
    int port = 0;
    {
        std::lock_guard lock(state.mutex);
        if (state.appliance && state.appliance->server)
            return std::unexpected(std::string("the appliance runs already"));
        if (!state.appliance)
            state.appliance = std::make_shared<State::Appliance>();
        if (options)
            state.appliance->options = std::move(*options);
        port = state.appliance->port;
    }
    std::unique_ptr<httplib::Server> server;
    if (state.tls)
        server = std::make_unique<httplib::SSLServer>(state.options.certificateFile.c_str(),
                                                      state.options.privateKeyFile.c_str());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid())
        return std::unexpected(std::string("the TLS certificate or key cannot be used"));
    server->set_keep_alive_max_count(100000);
    server->set_keep_alive_timeout(state.options.keepAliveTimeout.count());
    server->set_payload_max_length(std::numeric_limits<size_t>::max());
    server->set_tcp_nodelay(state.options.tcpNoDelay);
    auto handler = [&state](const httplib::Request& request, httplib::Response& response) {
        std::string path = request.path;
        if (path.starts_with("/v5/"))
            path = path.substr(3);
        RecordedRequest record{request.method, request.path, request.target, {}, {}, {}, {}};
        for (const auto& [key, value] : request.params)
            record.query.emplace(key, value);
        for (const auto& [key, value] : request.headers)
            record.headers.emplace_back(key, value);
        std::optional<Fault> fault;
        std::string mode;
        std::vector<std::string> synced;
        {
            std::lock_guard lock(state.mutex);
            auto& appliance = *state.appliance;
            if (state.options.recordRequests) {
                appliance.requests.push_back(record);
                appliance.requests.back().body = request.body;
            }
            for (auto it = appliance.faults.begin(); it != appliance.faults.end(); ++it) {
                bool matches = (it->method.empty() || it->method == request.method) &&
                               (!it->path.empty() && it->path.back() == '*'
                                    ? path.starts_with(std::string_view(it->path).substr(0, it->path.size() - 1))
                                    : path == it->path);
                if (!matches)
                    continue;
                fault = *it;
                if (it->times > 0 && --it->times == 0)
                    appliance.faults.erase(it);
                break;
            }
            mode = appliance.options.mode;
            synced = appliance.options.syncedFolders;
        }
        state.changed.notify_all();
        if (path == kPingPath && !(fault && fault->status != 0)) {
            if (fault && fault->delay.count() > 0 && !state.sleepUnlessStopping(fault->delay))
                return;
            response.status = 200;
            if (!mode.empty())
                response.set_header("X-Vortiq-Mode", mode);
            return;
        }
        state.serve(path, request, response, fault);
        static const std::string kFs = "/api/v1/fs/";
        if (request.method == "GET" && response.status == 200 && (path.starts_with(kFs) || path == "/api/v1/fs")) {
            std::string cloudPath = path.size() > kFs.size() - 1 ? path.substr(kFs.size() - 1) : std::string("/");
            while (cloudPath.size() > 1 && cloudPath.back() == '/')
                cloudPath.pop_back();
            if (std::any_of(synced.begin(), synced.end(),
                            [&](const std::string& folder) { return atOrUnder(cloudPath, folder); }))
                response.set_header("X-Vortiq-Content-Source", "synced");
        }
    };
    server->Get(kAnyPath, handler);
    server->Post(kAnyPath, handler);
    server->Put(kAnyPath, handler);
    server->Delete(kAnyPath, handler);
    server->Patch(kAnyPath, handler);
    int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return std::unexpected("the appliance cannot listen on 127.0.0.1" +
                               (port ? ":" + std::to_string(port) : std::string()));
    httplib::Server* raw = server.get();
    std::thread thread([raw] { raw->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!raw->is_running()) {
        // Its loop may still start: keep the server alive (leaked) rather than free it under a thread.
        thread.detach();
        (void)server.release();
        return std::unexpected(std::string("the appliance did not start listening"));
    }
    std::lock_guard lock(state.mutex);
    state.appliance->port = bound;
    state.appliance->server = std::move(server);
    state.appliance->thread = std::move(thread);
    return {};
}

void FakeCloud::stopAppliance() { m_state->stopAppliance(); }

bool FakeCloud::isApplianceRunning() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->appliance && m_state->appliance->server;
}

int FakeCloud::appliancePort() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->appliance ? m_state->appliance->port : 0;
}

std::string FakeCloud::applianceURL() const
{
    return std::string(m_state->tls ? "https" : "http") + "://localhost:" + std::to_string(appliancePort());
}

nlohmann::json FakeCloud::applianceDevice() const
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->appliance)
        return nullptr;
    return deviceJSON(m_state->appliance->options, m_state->appliance->port);
}

void FakeCloud::setApplianceMode(std::string mode)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->appliance)
        m_state->appliance = std::make_shared<State::Appliance>();
    m_state->appliance->options.mode = std::move(mode);
}

void FakeCloud::setApplianceSyncedFolders(std::vector<std::string> folders)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->appliance)
        m_state->appliance = std::make_shared<State::Appliance>();
    m_state->appliance->options.syncedFolders = std::move(folders);
}

void FakeCloud::setDiscoveredDevices(std::optional<nlohmann::json> devices)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->appliance)
        m_state->appliance = std::make_shared<State::Appliance>();
    m_state->appliance->discoveredDevices = std::move(devices);
}

void FakeCloud::addApplianceFault(Fault fault)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->appliance)
        m_state->appliance = std::make_shared<State::Appliance>();
    m_state->appliance->faults.push_back(std::move(fault));
}

void FakeCloud::clearApplianceFaults()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->appliance)
        m_state->appliance->faults.clear();
}

std::vector<RecordedRequest> FakeCloud::applianceRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->appliance ? m_state->appliance->requests : std::vector<RecordedRequest>{};
}

std::vector<RecordedRequest> FakeCloud::applianceRequestsTo(const std::string& path, const std::string& method) const
{
    std::vector<RecordedRequest> found;
    for (auto& request : applianceRequests())
        if (request.path == path && (method.empty() || request.method == method))
            found.push_back(std::move(request));
    return found;
}

void FakeCloud::clearApplianceRequests()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->appliance)
        m_state->appliance->requests.clear();
}

}  // namespace fakecloud
