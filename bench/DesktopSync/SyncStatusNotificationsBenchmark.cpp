// 200,000 "sync_status_update" notifications as the sync engine publishes them ("DS" frames on its
// notification endpoint), handled by the application's side: the engine transport's reader, the frame's
// parse, the manager's hand-over to its delegate on the callbacks queue, the payload's strict decoding into
// the batch status and the sync-status service's per-drive update. The baseline is a bare ZeroMQ SUB socket receiving the same frames in a loop:
// what the receiving side costs on top of the socket itself. The publisher sends in windows no larger than
// the sockets' high-water marks and waits for each window to be handled, so a frame can only be lost by the
// receiving side; "frames_lost" counts them (0 expected).
//
// The manager needs a running engine that answers its ping: this program is that engine too (started by
// the manager with the engine's 11 arguments, it answers every request on the request endpoint).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <zmq.h>

#include "Common/Logger/DKLogger.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceSyncStatusUpdateNotificationHandler.h"
#include "Services/OfflineFoldersService/Payloads/OfflineServiceSyncStatusPayload.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "bench/Common/RatioReporter.h"

namespace {

constexpr int kNotifications = 200000;
constexpr int kWindow = 500;  // below the high-water mark of the receiving socket (1000)
constexpr auto kWindowTimeout = std::chrono::seconds(10);

std::atomic<bool> g_engineStop{false};

// The engine's side of the request endpoint: every request is answered with the members a ping reads.
int runAsEngine(const std::string& apiEndpoint)
{
    struct sigaction action {};
    action.sa_handler = [](int) { g_engineStop = true; };
    sigaction(SIGTERM, &action, nullptr);
    void* context = zmq_ctx_new();
    void* socket = zmq_socket(context, ZMQ_ROUTER);
    if (zmq_bind(socket, apiEndpoint.c_str()) != 0)
        return 1;
    while (!g_engineStop) {
        zmq_pollitem_t item{socket, 0, ZMQ_POLLIN, 0};
        if (zmq_poll(&item, 1, 100) <= 0)
            continue;
        // [identity][empty]?[request]: the reply goes back with the same envelope.
        std::vector<std::string> parts;
        int more = 0;
        do {
            zmq_msg_t message;
            zmq_msg_init(&message);
            if (zmq_msg_recv(&message, socket, 0) < 0) {
                zmq_msg_close(&message);
                break;
            }
            parts.emplace_back(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
            size_t size = sizeof(more);
            zmq_getsockopt(socket, ZMQ_RCVMORE, &more, &size);
            zmq_msg_close(&message);
        } while (more);
        if (parts.size() < 2)
            continue;
        auto request = nlohmann::json::parse(parts.back(), nullptr, false);
        nlohmann::json reply{{"jsonrpc", "2.0"}, {"result", {{"drives", nlohmann::json::object()}}}};
        if (request.is_object() && request.contains("id"))
            reply["id"] = request["id"];
        parts.back() = reply.dump();
        for (size_t index = 0; index < parts.size(); ++index)
            zmq_send(socket, parts[index].data(), parts[index].size(), index + 1 < parts.size() ? ZMQ_SNDMORE : 0);
        if (request.is_object() && request.value("method", "") == "terminate")
            break;
    }
    int linger = 0;
    zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(socket);
    zmq_ctx_term(context);
    return 0;
}

std::string frame(int sequence)
{
    nlohmann::json params{{"drive_id", "DRIVE-" + std::to_string(sequence % 4)},
                          {"batch_id", sequence},
                          {"upload",
                           {{"remaining", 4096 - sequence % 4096},
                            {"ongoing", {{{"path", "/Docs/report.txt"}, {"completed", sequence % 1000}, {"size", 1000}, {"location_id", 1}}}}}},
                          {"download", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                          {"path_info", {{"remaining_uploads", 3}, {"remaining_downloads", 0}}}};
    if (sequence % 100 == 99)
        params["end_of_sync_message"] = {{"status", "success"}, {"subscribed_paths", nlohmann::json::object()}};
    return "DS" + nlohmann::json{{"method", "sync_status_update"}, {"params", params}}.dump();
}

// What the receiving side counts; the publisher waits on it between windows.
struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    long handled = 0;
    void add()
    {
        {
            std::lock_guard lock(mutex);
            ++handled;
        }
        changed.notify_all();
    }
    bool waitFor(long count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWindowTimeout, [&] { return handled >= count; });
    }
    long value()
    {
        std::lock_guard lock(mutex);
        return handled;
    }
};

// The frames are made before the clock runs (a thousand different ones, sent in turn), so the publisher
// costs little of the time measured.
const std::vector<std::string>& frames()
{
    static const std::vector<std::string> made = [] {
        std::vector<std::string> all;
        for (int sequence = 0; sequence < 1000; ++sequence)
            all.push_back(frame(sequence));
        return all;
    }();
    return made;
}

// Publishes every frame in windows; answers how many were sent.
long publishAll(void* publisher, Counter& counter)
{
    const auto& made = frames();
    long sent = 0;
    for (int start = 0; start < kNotifications; start += kWindow) {
        for (int sequence = start; sequence < std::min(kNotifications, start + kWindow); ++sequence) {
            const auto& bytes = made[static_cast<size_t>(sequence) % made.size()];
            if (zmq_send(publisher, bytes.data(), bytes.size(), 0) >= 0)
                ++sent;
        }
        if (!counter.waitFor(sent))
            break;  // the rest is counted lost
    }
    return sent;
}

struct Endpoints {
    std::filesystem::path folder;
    std::string api, notify;
    Endpoints()
    {
        std::string pattern = "/tmp/ovbench-sync-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        api = "ipc://" + (folder / "api").string();
        notify = "ipc://" + (folder / "notify").string();
    }
    ~Endpoints() { std::filesystem::remove_all(folder); }
};

void* bindPublisher(void* context, const std::string& endpoint)
{
    void* publisher = zmq_socket(context, ZMQ_PUB);
    int unlimited = 0;  // the publisher keeps every frame: only the receiving side can lose one
    zmq_setsockopt(publisher, ZMQ_SNDHWM, &unlimited, sizeof(unlimited));
    if (zmq_bind(publisher, endpoint.c_str()) != 0)
        std::abort();
    return publisher;
}

void closeSocket(void* socket)
{
    int linger = 0;
    zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(socket);
}

// Sends probes until the subscriber has seen one (a subscription reaches a publisher asynchronously).
bool waitForSubscriber(void* publisher, Counter& counter)
{
    const std::string probe = "DS" + nlohmann::json{{"method", "probe"}, {"params", nlohmann::json::object()}}.dump();
    for (int attempt = 0; attempt < 200; ++attempt) {
        zmq_send(publisher, probe.data(), probe.size(), 0);
        std::unique_lock lock(counter.mutex);
        if (counter.changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return counter.handled > 0; }))
            return true;
    }
    return false;
}

void BareZeroMQReceiveLoop(benchmark::State& state)
{
    Endpoints endpoints;
    (void)frames();
    void* context = zmq_ctx_new();
    void* publisher = bindPublisher(context, endpoints.notify);
    for (auto _ : state) {
        Counter probes, counter;
        std::atomic<bool> probing{true};
        void* subscriber = zmq_socket(context, ZMQ_SUB);
        zmq_setsockopt(subscriber, ZMQ_SUBSCRIBE, "DS", 2);
        zmq_connect(subscriber, endpoints.notify.c_str());
        std::thread receiver([&] {
            char buffer[4096];
            for (;;) {
                zmq_pollitem_t item{subscriber, 0, ZMQ_POLLIN, 0};
                if (zmq_poll(&item, 1, 100) < 0)
                    break;
                while (zmq_recv(subscriber, buffer, sizeof(buffer), ZMQ_DONTWAIT) >= 0) {
                    if (probing)
                        probes.add();
                    else
                        counter.add();
                }
                if (!probing && counter.value() >= kNotifications)
                    break;
                if (state.error_occurred())
                    break;
            }
        });
        if (!waitForSubscriber(publisher, probes))
            state.SkipWithError("no subscriber");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // stray probes arrive before the count
        probing = false;
        auto start = std::chrono::steady_clock::now();
        long sent = publishAll(publisher, counter);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["frames_lost"] = static_cast<double>(kNotifications - counter.value());
        if (counter.value() < kNotifications)
            state.SkipWithError("frames lost");
        receiver.join();
        closeSocket(subscriber);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNotifications);
    closeSocket(publisher);
    zmq_ctx_term(context);
}

// The application's delegate: decodes each report strictly, turns it into the batch status the offline
// service announces, and hands that to the sync-status service (which keeps it per drive and announces a
// change of the summary, throttled, on its bus).
class StatusDelegate final : public DKDesktopSyncManagerDelegate {
public:
    StatusDelegate(Counter& counter, Counter& probes, std::shared_ptr<DKSyncStatusService> statusService)
        : m_counter(counter), m_probes(probes), m_statusService(std::move(statusService))
    {
    }
    void desktopSyncManagerDidRecievedNotification(DKDesktopSyncManager&,
                                                   const std::shared_ptr<DKDesktopSyncNotification>& notification) override
    {
        if (notification->method() != "sync_status_update") {
            m_probes.add();
            return;
        }
        auto payload = OfflineServiceSyncStatusPayload::payloadFromParams(notification->params());
        if (payload) {
            auto status = DKOfflineServiceSyncStatusUpdateNotificationHandler::operationStatus(*payload);
            auto driveId = status.driveId;
            m_statusService->updateSyncOperationStatus(std::move(status), driveId);
            ++decoded;
        }
        m_counter.add();
    }
    std::atomic<long> decoded{0};

private:
    Counter& m_counter;
    Counter& m_probes;
    const std::shared_ptr<DKSyncStatusService> m_statusService;
};

std::string g_selfPath;

void ApplicationReceivingSide(benchmark::State& state)
{
    DKLogger::setGlobalLogLevel(DKLoggerLevelInfo);  // the transport's per-notification lines are debug
    Endpoints endpoints;
    (void)frames();
    void* context = zmq_ctx_new();
    void* publisher = bindPublisher(context, endpoints.notify);
    for (auto _ : state) {
        Counter probes, counter;
        auto lifecycle = DKDesktopSyncLifecycleManagerConfiguration::configuration(endpoints.api, endpoints.notify,
                                                                                   "bench", "bench", nullptr);
        lifecycle.enginePath = g_selfPath;
        lifecycle.appDataPath = endpoints.folder / "engine";
        auto manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(endpoints.api, endpoints.notify, DKIPCTransportConfiguration::client),
            lifecycle);
        DKSyncStatusService::Collaborators statusParts;
        statusParts.listenersDispatcher = OVListenersDispatcher::create();
        statusParts.timerQueue = DispatchQueue::createSerial("bench.sync-status.timer");
        statusParts.retryInterval = std::chrono::hours(1);
        auto statusService = DKSyncStatusService::create(std::move(statusParts));
        auto delegate = std::make_shared<StatusDelegate>(counter, probes, statusService);
        manager->setDelegate(delegate);
        if (!manager->run()) {
            state.SkipWithError("the manager did not start");
            break;
        }
        if (!waitForSubscriber(publisher, probes))
            state.SkipWithError("no subscriber");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // stray probes arrive before the count
        auto start = std::chrono::steady_clock::now();
        long sent = publishAll(publisher, counter);
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["frames_lost"] = static_cast<double>(kNotifications - counter.value());
        state.counters["decoded"] = static_cast<double>(delegate->decoded.load());
        if (counter.value() < kNotifications || sent < kNotifications)
            state.SkipWithError("frames lost");
        manager->terminating();
        (void)manager->lifecycleManager()->terminate();
        manager->lifecycleManager()->waitUntilEnded(std::chrono::seconds(10));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kNotifications);
    closeSocket(publisher);
    zmq_ctx_term(context);
}

BENCHMARK(BareZeroMQReceiveLoop)->UseManualTime()->Iterations(1);
BENCHMARK(ApplicationReceivingSide)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Started by the manager as its engine: "--user_agent" X "--api_endpoint" X ... (11 arguments).
    if (argc == 12 && std::string(argv[1]) == "--user_agent")
        return runAsEngine(argv[4]);
    std::error_code error;
    g_selfPath = std::filesystem::canonical("/proc/self/exe", error).string();
    return runWithRatios(argc, argv,
                         {{"ApplicationReceivingSide/iterations:1/manual_time", "BareZeroMQReceiveLoop/iterations:1/manual_time"}});
}
