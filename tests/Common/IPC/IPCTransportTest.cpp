// The ZeroMQ transport and the server over real ipc:// sockets in one process: bad frames, time-outs,
// bind failures, notification bursts and signals that interrupt the workers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <zmq.h>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "tests/Common/IPC/support/InProcessServer.h"

using namespace std::chrono_literals;

namespace {

// Runs the ZeroMQ transport against a server in the same process and checks what a caller sees
// when frames, calls or workers are disturbed. Handlers fall back on echo, which returns the
// method and params it received, so an answer can be matched to its request; two special names
// make it return a bare text or no result. Raw REQ sockets send bytes that a regular client would
// not build, while the other calls go through executeRequest. Each test builds its own
// InProcessServer, and the server must be started before a client can get answers. Waits for
// replies are bounded, so a lost one fails the test instead of hanging it.
std::optional<nlohmann::json> echo(const std::string& method, const nlohmann::json& params, std::optional<Error>&)
{
    if (method == "bare_text")
        return nlohmann::json("ok");
    if (method == "nothing")
        return std::nullopt;
    return nlohmann::json{{"method", method}, {"params", params}};
}

// A raw REQ socket: sends any bytes and reads the one reply frame, bounded.
class RawRequester {
public:
    // The 10 s receive time-out turns a missing reply into an empty result of exchange().
    // zmq_connect returns before the connection stands, and the library completes it in the
    // background.
    explicit RawRequester(const std::string& endpoint) : m_context(zmq_ctx_new()), m_socket(zmq_socket(m_context, ZMQ_REQ))
    {
        int timeout = 10000;
        zmq_setsockopt(m_socket, ZMQ_RCVTIMEO, &timeout, sizeof(timeout));
        zmq_connect(m_socket, endpoint.c_str());
    }
    ~RawRequester()
    {
        // zmq_ctx_term blocks until the sockets of the context are closed and their pending
        // messages are dealt with. A linger of 0 drops unsent messages, and the socket is closed
        // first, so the destructor cannot hang.
        int linger = 0;
        zmq_setsockopt(m_socket, ZMQ_LINGER, &linger, sizeof(linger));
        zmq_close(m_socket);
        zmq_ctx_term(m_context);
    }
    // A REQ socket must alternate between send and receive. After a receive that timed out it
    // still expects a reply, so the next send fails and gives nullopt as well.
    std::optional<std::string> exchange(const std::string& bytes)
    {
        if (zmq_send(m_socket, bytes.data(), bytes.size(), 0) < 0)
            return std::nullopt;
        zmq_msg_t message;
        zmq_msg_init(&message);
        if (zmq_msg_recv(&message, m_socket, 0) < 0) {
            zmq_msg_close(&message);
            return std::nullopt;
        }
        // The message owns the received bytes, so they are copied before it is closed. The
        // explicit length keeps null bytes and allows an empty reply.
        std::string reply(static_cast<char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
        zmq_msg_close(&message);
        return reply;
    }

private:
    // Declared before the socket because members are initialised in this order and the socket is
    // created from the context.
    void* m_context;
    void* m_socket;
};

}  // namespace

TEST(IPCTransport, BadFramesGetAnEmptyReplyAndTheServerGoesOnAnswering)
{
    InProcessServer fixture(echo);
    ASSERT_TRUE(fixture.server->startServer());
    RawRequester requester(fixture.api);
    // The frames fail at different stages: text that is no JSON, JSON that is no call object, a
    // method that is missing, empty or not a text, handler results that make no reply (a bare text
    // or none), nesting 5000 levels deep, a byte that is not valid UTF-8, and no bytes at all.
    const std::vector<std::string> badFrames = {
        "not json", "[1,2,3]", "\"text\"", "{}", R"({"method":""})", R"({"method":42})", R"({"params":{}})",
        R"({"method":"bare_text"})", R"({"method":"nothing"})", std::string(5000, '['), std::string("{\"method\":\"x\xff\"}"),
        std::string()};
    for (const auto& frame : badFrames) {
        auto reply = requester.exchange(frame);
        ASSERT_TRUE(reply) << "no reply to: " << frame.substr(0, 40);
        // The refusal has to be a real, empty message: it completes the exchange and lets the REQ
        // socket send its next frame.
        EXPECT_EQ(*reply, "") << "for: " << frame.substr(0, 40);
    }
    auto good = requester.exchange(R"({"method":"drives_details"})");
    ASSERT_TRUE(good);
    // A request without params reaches the handler with null, which echo hands back.
    EXPECT_EQ(nlohmann::json::parse(*good), (nlohmann::json{{"method", "drives_details"}, {"params", nullptr}}));
}

TEST(IPCTransport, OversizedFrameIsDroppedAndTheClientRecoversAfterItsTimeout)
{
    InProcessServer fixture(echo);
    ASSERT_TRUE(fixture.server->startServer());
    auto configuration = fixture.clientConfiguration(300ms);
    configuration.maxMessageSize = 64 * 1024 * 1024;  // the client itself would send it
    auto transport = DKIPCTransportZMQ::create(DispatchQueue::createSerial("com.orvane.test.client"), configuration,
                                               DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKIPCTransportGenericNotification::notificationClass());
    ASSERT_TRUE(transport->run());
    // The server refuses frames above its limit; build one just over it with a smaller server limit.
    InProcessServer small(echo);
    auto smallConfiguration =
        DKIPCTransportConfiguration::configuration(small.api, small.notify, DKIPCTransportConfiguration::server);
    // Only this server gets the limit of 1024 bytes. The 4096-character blob below therefore
    // leaves the client and is refused on arrival.
    smallConfiguration.maxMessageSize = 1024;
    small.server = OrvaneDriveServerFactory::serverWithTransportConfiguration(smallConfiguration);
    // The replaced server object had the delegate, so the new one must be given it before it
    // starts.
    small.server->setDelegate(small.delegate);
    ASSERT_TRUE(small.server->startServer());
    auto smallClient = DKIPCTransportZMQ::create(DispatchQueue::createSerial("com.orvane.test.client"),
                                                 small.clientConfiguration(300ms),
                                                 DKIPCTransportJSONRPCRequest::requestClass(),
                                                 DKIPCTransportGenericNotification::notificationClass());
    ASSERT_TRUE(smallClient->run());

    DKIPCTransportJSONRPCRequest huge("drives_big", nlohmann::json{{"blob", std::string(4096, 'x')}});
    auto lost = smallClient->executeRequest(huge);
    ASSERT_FALSE(lost);
    // No refusal is sent for such a frame, so the client learns of the loss only when its 300 ms
    // run out.
    EXPECT_EQ(lost.error().message, DKIPCTransportZMQ::kReceiveTimeoutMessage);

    DKIPCTransportJSONRPCRequest small_request("drives_small", nullptr);
    std::optional<std::string> method;
    // An attempt waits 300 ms at most for its reply, so twenty of them allow about 6 s for the
    // recovery.
    for (int attempt = 0; attempt < 20 && !method; ++attempt) {  // the library reconnects in the background
        auto response = smallClient->executeRequest(small_request);
        // Three things are checked before the text is read: the call succeeded, it holds a
        // response object, and that object has a result.
        if (response && *response && (*response)->result())
            method = (*(*response)->result())["method"].get<std::string>();
    }
    EXPECT_EQ(method, "drives_small");
}

TEST(IPCTransport, CallThatTimesOutReportsItAndTheNextCallSucceeds)
{
    // Declared before the fixture because its handler refers to them and they must outlive it. The
    // handler's wait is limited to 10 s, so the server can still finish when a failed assertion
    // leaves the test before the release.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    InProcessServer fixture([&](const std::string& method, const nlohmann::json& params, std::optional<Error>& error) {
        if (method == "slow") {
            std::unique_lock lock(mutex);
            released.wait_for(lock, 10s, [&] { return release; });
        }
        return echo(method, params, error);
    });
    ASSERT_TRUE(fixture.server->startServer());
    // 200 ms is far below the 10 s that the slow handler may hold, so the first call has to time
    // out.
    auto transport = fixture.clientTransport(200ms);
    ASSERT_TRUE(transport->run());

    auto slow = transport->executeRequest(DKIPCTransportJSONRPCRequest("slow", nullptr));
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error().domain, DKIPCTransportError::kZMQDomain);
    EXPECT_EQ(slow.error().message, DKIPCTransportZMQ::kReceiveTimeoutMessage);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // The late reply to "slow" must not be taken for the answer to the next call.
    auto next = transport->executeRequest(DKIPCTransportJSONRPCRequest("fast", nullptr));
    ASSERT_TRUE(next);
    ASSERT_TRUE(*next);
    // echo returns the method it was called with, so a reply that belonged to "slow" would be
    // noticed here.
    EXPECT_EQ((*(*next)->result())["method"], "fast");
}

TEST(IPCTransport, RunFailsForUnknownTypeAndBindFailureStillBindsThePublisher)
{
    InProcessServer fixture(echo);
    auto configuration = fixture.clientConfiguration();
    // This value is neither the server nor the client type, so run() has to refuse it.
    configuration.endpointType = 2;
    auto wrongType = DKIPCTransportZMQ::create(DispatchQueue::createSerial("t"), configuration,
                                              DKIPCTransportJSONRPCRequest::requestClass(),
                                              DKIPCTransportGenericNotification::notificationClass());
    auto run = wrongType->run();
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().message, "Incorrect transport type. Should be 'server' or 'client'.");

    // The api socket cannot be created in a folder that does not exist, while the notification
    // endpoint is a usable one.
    auto badApi = DKIPCTransportConfiguration::configuration("ipc:///nonexistent-folder/api", fixture.notify,
                                                             DKIPCTransportConfiguration::server);
    auto server = DKIPCTransportZMQ::create(DispatchQueue::createSerial("t"), badApi,
                                            DKIPCTransportJSONRPCRequest::requestClass(),
                                            DKIPCTransportGenericNotification::notificationClass());
    auto bound = server->bind();
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error().message, "Cannot bind to router endpoint.");
    EXPECT_TRUE(bound.error().userInfo.contains("com.orvane.zmq.error"));
    // bind() goes on to the publisher after the router endpoint has failed, so notifications can
    // be posted even though it returned an error.
    EXPECT_TRUE(server->postNotification(DKIPCTransportGenericNotification("n", nullptr)));
}

TEST(IPCTransport, BurstOfNotificationsArrivesCompleteAndInOrder)
{
    InProcessServer fixture(echo);
    ASSERT_TRUE(fixture.server->startServer());
    auto transport = fixture.clientTransport();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> received;
    // The listener is set before run(), so no early notification finds it missing. It shares
    // received with the test, hence the lock; a notification without "n" would be stored as -1.
    transport->listenForIncomingNotificationWithBlock([&](const auto& notification) {
        std::lock_guard lock(mutex);
        received.push_back(notification->params().value("n", -1));
        changed.notify_all();
    });
    ASSERT_TRUE(transport->run());
    // Wait until the subscription is live (a subscriber joins in the background).
    bool joined = false;
    // A publisher drops what it sends before a subscriber has joined, so the probe is repeated
    // every 50 ms, for about 10 s at most. Its -1 keeps it apart from the burst, which counts from
    // 0.
    for (int attempt = 0; attempt < 200 && !joined; ++attempt) {
        fixture.server->publishNotification(DKIPCTransportGenericNotification("probe", {{"n", -1}}));
        std::unique_lock lock(mutex);
        joined = changed.wait_for(lock, 50ms, [&] { return !received.empty(); });
    }
    ASSERT_TRUE(joined);
    constexpr int kCount = 20000;  // far above the library's default mark of 1000
    for (int n = 0; n < kCount; ++n)
        ASSERT_TRUE(fixture.server->publishNotification(DKIPCTransportGenericNotification("burst", {{"n", n}})));
    std::unique_lock lock(mutex);
    // The wait is for the last number and not for a count, so a gap in the middle shows up in the
    // size check below instead of as a time-out.
    ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return !received.empty() && received.back() == kCount - 1; }));
    std::vector<int> burst;
    // Several probes may have arrived before the burst; they are left out by their -1.
    for (int value : received)
        if (value >= 0)
            burst.push_back(value);
    ASSERT_EQ(burst.size(), size_t(kCount));
    for (int n = 0; n < kCount; ++n)
        ASSERT_EQ(burst[n], n);
}

namespace {
// An empty handler is enough. By default SIGUSR2 would end the process, and a signal set to be
// ignored would not interrupt a blocking wait.
void ignoreSignal(int) {}
}  // namespace

TEST(IPCTransport, WorkersInterruptedBySignalsKeepServing)
{
    InProcessServer fixture(echo);
    ASSERT_TRUE(fixture.server->startServer());
    auto transport = fixture.clientTransport(5s);
    ASSERT_TRUE(transport->run());
    // One complete call first, so that the connection stands and the server is serving before the
    // signals arrive.
    ASSERT_TRUE(transport->executeRequest(DKIPCTransportJSONRPCRequest("warm_up", nullptr)));

    struct sigaction action {};
    action.sa_handler = ignoreSignal;  // no SA_RESTART: blocking waits fail with EINTR
    struct sigaction previous {};
    // The former handling is kept in previous and put back at the end, because signal handling is
    // shared by the whole process.
    sigaction(SIGUSR2, &action, &previous);
    // Interrupt every thread of the process, the five workers among them.
    for (int round = 0; round < 3; ++round) {
        // Each numeric entry in this folder is the id of one thread of the process. tgkill signals
        // exactly that thread, whereas kill would leave the choice to the kernel.
        if (DIR* tasks = opendir("/proc/self/task")) {
            while (dirent* entry = readdir(tasks)) {
                int tid = std::atoi(entry->d_name);
                // atoi gives 0 for "." and "..", which leaves them out. The test's own thread is
                // skipped so that its own calls are not interrupted.
                if (tid > 0 && tid != gettid())
                    syscall(SYS_tgkill, getpid(), tid, SIGUSR2);
            }
            closedir(tasks);
        }
    }
    // Ten calls reach every one of the five workers twice.
    for (int call = 0; call < 10; ++call) {
        // A worker that had ended on EINTR would leave its share of these calls unanswered, and
        // the 5 s time-out would report that.
        auto response = transport->executeRequest(DKIPCTransportJSONRPCRequest("after_signal", {{"call", call}}));
        ASSERT_TRUE(response) << response.error().description();
        ASSERT_TRUE(*response);
        EXPECT_EQ((*(*response)->result())["params"]["call"], call);
    }
    sigaction(SIGUSR2, &previous, nullptr);
}

namespace {
// A raw REQ peer that sends a request in several frames, as a foreign client might.
std::optional<std::string> exchangeInFrames(void* socket, const std::vector<std::string>& frames)
{
    // ZMQ_SNDMORE on every frame but the last makes them one message, which ZeroMQ delivers whole
    // or not at all. With two frames, the first is sent with the flag and the second with 0.
    for (size_t i = 0; i < frames.size(); ++i)
        if (zmq_send(socket, frames[i].data(), frames[i].size(), i + 1 < frames.size() ? ZMQ_SNDMORE : 0) < 0)
            return std::nullopt;
    zmq_msg_t message;
    zmq_msg_init(&message);
    if (zmq_msg_recv(&message, socket, 0) < 0) {
        zmq_msg_close(&message);
        return std::nullopt;
    }
    std::string reply(static_cast<char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
    zmq_msg_close(&message);
    return reply;
}
}  // namespace

TEST(IPCTransport, MultiFrameAndGarbageMessagesNeverCostOtherClientsTheirCalls)
{
    InProcessServer fixture(echo);
    ASSERT_TRUE(fixture.server->startServer());
    constexpr int kClients = 4, kCallsPerClient = 40, kBadMessages = 60;
    std::atomic<int> answered{0};
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        // client is captured by value because the loop changes it while the threads are already
        // running.
        clients.emplace_back([&, client] {
            auto transport = fixture.clientTransport(5s);
            if (!transport->run())
                return;
            for (int call = 0; call < kCallsPerClient; ++call) {
                // Each name is used once, such as call_2_17, so a reply that reached the wrong
                // client or the wrong call fails the comparison below.
                auto method = "call_" + std::to_string(client) + "_" + std::to_string(call);
                auto response = transport->executeRequest(DKIPCTransportJSONRPCRequest(method, nullptr));
                if (response && *response && (*response)->result() && (*(*response)->result())["method"] == method) {
                    ++answered;
                } else {
                    std::lock_guard lock(failuresMutex);
                    // error() may be read only when response holds no value. A call that was
                    // answered with the wrong content is listed by its name alone.
                    failures.push_back(method + (response ? "" : ": " + response.error().message));
                }
            }
            (void)transport->close();
        });
    }
    // Meanwhile a foreign peer sends requests in two and three frames, and garbage, and reads each reply.
    void* context = zmq_ctx_new();
    // A ZeroMQ socket must not be used by several threads at once; this one stays with the test's
    // thread, and each client has its own transport.
    void* socket = zmq_socket(context, ZMQ_REQ);
    int timeout = 10000, linger = 0;
    zmq_setsockopt(socket, ZMQ_RCVTIMEO, &timeout, sizeof(timeout));
    zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof(linger));
    ASSERT_EQ(zmq_connect(socket, fixture.api.c_str()), 0);
    int badAnswered = 0;
    for (int i = 0; i < kBadMessages; ++i) {
        std::vector<std::string> frames;
        // Each kind is sent 20 times in the 60 rounds: a call split over two frames, a complete
        // call between an empty frame and a trailer, and bytes that are no JSON.
        switch (i % 3) {
        case 0: frames = {R"({"method":"drives_)", R"(split"})"}; break;
        case 1: frames = {"", R"({"method":"drives_details"})", "trailer"}; break;
        // The length of 10 is needed because the text begins with a null byte, where a plain C
        // string would end: two bytes and the eight characters of " garbage".
        default: frames = {std::string("\x00\xff garbage", 10)}; break;
        }
        auto reply = exchangeInFrames(socket, frames);
        // A missing reply and a reply with content both leave the count short of kBadMessages.
        if (reply && reply->empty())
            ++badAnswered;
    }
    zmq_close(socket);
    zmq_ctx_term(context);
    for (auto& client : clients)
        client.join();
    // front() is evaluated only when the check fails, which means that there is at least one
    // entry.
    EXPECT_TRUE(failures.empty()) << failures.size() << " calls lost, first: " << failures.front();
    EXPECT_EQ(answered.load(), kClients * kCallsPerClient);
    EXPECT_EQ(badAnswered, kBadMessages);  // each malformed message got the empty reply
}

TEST(IPCTransport, CloseWhileACallWaitsEndsTheCallWithAnError)
{
    std::mutex mutex;
    std::condition_variable changed;
    // entered tells the test that the call has reached the handler, and release lets the handler
    // go on. Both are guarded by the mutex.
    bool entered = false, release = false;
    InProcessServer fixture([&](const std::string& method, const nlohmann::json& params, std::optional<Error>& error) {
        if (method == "slow") {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return release; });
        }
        return echo(method, params, error);
    });
    ASSERT_TRUE(fixture.server->startServer());
    auto transport = fixture.clientTransport(30s);  // far longer than the test waits
    ASSERT_TRUE(transport->run());

    // Carries the outcome out of the caller thread, so that the test can wait for it with a limit
    // instead of blocking in join().
    std::promise<Expected<std::shared_ptr<DKIPCTransportResponseProtocol>>> result;
    auto finished = result.get_future();
    std::thread caller([&] { result.set_value(transport->executeRequest(DKIPCTransportJSONRPCRequest("slow", nullptr))); });
    {
        std::unique_lock lock(mutex);
        // Closing before this point could meet a call that had not been sent yet; now the server
        // is known to hold it.
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return entered; }));
    }
    // close() does not wait for the call; the call ends with an error while the server still holds it.
    ASSERT_TRUE(transport->close());
    // 10 s is less than the client's 30 s time-out and the handler's 20 s limit, so a call that
    // ends within it was ended by close().
    ASSERT_EQ(finished.wait_for(10s), std::future_status::ready);
    auto response = finished.get();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message, DKIPCTransportZMQ::kClosedMessage);
    {
        // Without the release the handler would keep its worker until its 20 s are over.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    caller.join();
    // Closed: later calls fail at once instead of hanging.
    EXPECT_FALSE(transport->executeRequest(DKIPCTransportJSONRPCRequest("fast", nullptr)));
}
