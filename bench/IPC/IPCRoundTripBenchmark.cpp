// The cost of one small IPC call on this machine: a bare REQ/REP echo over ipc://, the client transport
// through the server (router, proxy, worker, callbacks queue, prefix routing), and the full client call
// with its operation queue and callback hop. Compare the medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include <zmq.h>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Common/Logger/DKLogger.h"

namespace {

// The bare echo sends this text as it stands. The method and parameters match what the other two
// benchmarks ask for, so the three differ in the path a call takes and not in the question.
const std::string kRequest = R"({"method":"drives_details","params":{"driveId":"d1"},"jsonrpc":"2.0","id":"id"})";

std::filesystem::path makeFolder()
{
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and not a literal. Each call yields a new folder, which keeps the socket files of one
    // repetition apart from those of the next.
    std::string pattern = "/tmp/ovbench-XXXXXX";
    return ::mkdtemp(pattern.data());
}

class SmallService : public OrvaneDriveServerDelegate {
public:
    // Answers straight from the parameters, so hardly any of the measured time is the service's
    // own. With {"driveId":"d1"} the result holds status "ok" and driveId "d1", the same fields as
    // the bare echo's answer; a call without driveId gets an empty string there.
    std::optional<nlohmann::json> didReceiveCall(const std::string&, const nlohmann::json& params,
                                                 std::optional<Error>&) override
    {
        return nlohmann::json{{"status", "ok"}, {"driveId", params.value("driveId", "")}};
    }
};

// Members are initialised in the order they are declared, and later ones use earlier ones: the
// folder first, then the two addresses inside it, then the server on those addresses, then the
// dispatcher on the server. Keep that order when adding a member.
struct Server {
    std::filesystem::path folder = makeFolder();
    std::string api = "ipc://" + (folder / "api").string();
    std::string notify = "ipc://" + (folder / "notify").string();
    std::shared_ptr<OrvaneDriveServer> server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
        DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::server));
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher =
        OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
    std::shared_ptr<SmallService> service = std::make_shared<SmallService>();

    Server()
    {
        DKLogger::setGlobalLogLevel(DKLoggerLevelInfo);  // the call log is at debug level
        // The delegate is registered before the server starts, so the first call to arrive already
        // has a handler. The prefix "drives" covers the method "drives_details" that both clients
        // call.
        dispatcher->setDelegate(service, "drives");
        if (!server->startServer())
            std::abort();
    }
    // The dispatcher goes before the server it was made with, and the folder goes last because the
    // socket files lie in it.
    ~Server()
    {
        dispatcher.reset();
        server.reset();
        std::filesystem::remove_all(folder);
    }
    DKIPCTransportConfiguration clientConfiguration() const
    {
        return DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::client);
    }
};

void BareRequestReply(benchmark::State& state)
{
    auto folder = makeFolder();
    std::string endpoint = "ipc://" + (folder / "bare").string();
    void* context = zmq_ctx_new();
    void* reply = zmq_socket(context, ZMQ_REP);
    zmq_bind(reply, endpoint.c_str());
    // From here until the join only this thread uses the reply socket, since a ZeroMQ socket must
    // not be used by two threads at once. The bind above is finished before the thread exists.
    std::thread echo([reply] {
        char buffer[1024];
        for (;;) {
            int size = zmq_recv(reply, buffer, sizeof(buffer), 0);
            // A negative size is how the loop ends: shutting down the context makes the blocked
            // receive fail.
            if (size < 0)
                return;
            std::string answer = R"({"status":"ok","driveId":"d1"})";
            zmq_send(reply, answer.data(), answer.size(), 0);
        }
    });
    void* request = zmq_socket(context, ZMQ_REQ);
    zmq_connect(request, endpoint.c_str());
    char buffer[1024];
    for (auto _ : state) {
        // A REQ socket has to alternate send and receive, so one pass is exactly one round trip
        // and nothing is pipelined.
        zmq_send(request, kRequest.data(), kRequest.size(), 0);
        benchmark::DoNotOptimize(zmq_recv(request, buffer, sizeof(buffer), 0));
    }
    // Zero linger drops unsent messages on close; otherwise zmq_ctx_term could wait for them to be
    // delivered.
    int linger = 0;
    zmq_setsockopt(request, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(request);
    // The order matters: the shutdown wakes the echo thread, the join waits until it has let go of
    // the reply socket, and only then is that socket closed. Without the shutdown the join would
    // never return, and zmq_ctx_term blocks while a socket is still open.
    zmq_ctx_shutdown(context);
    echo.join();
    zmq_setsockopt(reply, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(reply);
    zmq_ctx_term(context);
    std::filesystem::remove_all(folder);
}

void TransportThroughServer(benchmark::State& state)
{
    Server server;
    auto transport = DKIPCTransportZMQ::create(DispatchQueue::createSerial("com.orvane.bench.client"),
                                               server.clientConfiguration(),
                                               DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKIPCTransportGenericNotification::notificationClass());
    if (!transport->run())
        std::abort();
    // Built once outside the loop, so making the request object is not part of the measured time.
    DKIPCTransportJSONRPCRequest request("drives_details", {{"driveId", "d1"}});
    for (auto _ : state) {
        auto response = transport->executeRequest(request);
        if (!response || !*response)
            state.SkipWithError("call failed");
        benchmark::DoNotOptimize(response);
    }
}

void ClientCallThroughServer(benchmark::State& state)
{
    Server server;
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(server.clientConfiguration());
    if (!client->connect())
        std::abort();
    for (auto _ : state) {
        // A promise can be fulfilled only once, so each pass needs its own. The callbacks hold it
        // by reference, and waiting on the future keeps it in scope until one of them has run. The
        // wait also means one call at a time: the figure is latency, not throughput.
        std::promise<bool> done;
        client->callMethod(
            "drives_details", nlohmann::json{{"driveId", "d1"}}, [&](const nlohmann::json&) { done.set_value(true); },
            [&](const Error&) { done.set_value(false); });
        if (!done.get_future().get())
            state.SkipWithError("call failed");
    }
}

}  // namespace

// Real time is used because much of a call is spent waiting for other threads, which the benchmark
// thread's CPU time would leave out. Five repetitions give the median to compare.
BENCHMARK(BareRequestReply)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(TransportThroughServer)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ClientCallThroughServer)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
