// What the file manager pays for the badges of a folder of 10,000 files: the extension decides every
// badge from its mirror of the application's state, without a call per item. Compared with one bare
// ZeroMQ request/reply round trip, the least a per-item question to the application would cost: the
// ratio is the time of the 10,000 lookups in round trips.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <zmq.h>

#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "RatioReporter.h"

namespace {

constexpr int kFiles = 10'000;
const std::string kMount = "/home/u/Orvane/Work";
const std::string kRequest = R"({"method":"finder_badge","params":{"path":"/Shared/F1/file1.txt"},"jsonrpc":"2.0","id":"id"})";

void BareRoundTrip(benchmark::State& state)
{
    std::string pattern = "/tmp/ovbench-XXXXXX";
    std::filesystem::path folder = ::mkdtemp(pattern.data());
    std::string endpoint = "ipc://" + (folder / "bare").string();
    void* context = zmq_ctx_new();
    void* reply = zmq_socket(context, ZMQ_REP);
    zmq_bind(reply, endpoint.c_str());
    std::thread echo([reply] {
        char buffer[1024];
        for (;;) {
            if (zmq_recv(reply, buffer, sizeof(buffer), 0) < 0)
                return;
            std::string answer = R"({"badge":"checkIconBadge"})";
            zmq_send(reply, answer.data(), answer.size(), 0);
        }
    });
    void* request = zmq_socket(context, ZMQ_REQ);
    zmq_connect(request, endpoint.c_str());
    char buffer[1024];
    for (auto _ : state) {
        zmq_send(request, kRequest.data(), kRequest.size(), 0);
        benchmark::DoNotOptimize(zmq_recv(request, buffer, sizeof(buffer), 0));
    }
    state.SetItemsProcessed(state.iterations());
    int linger = 0;
    zmq_setsockopt(request, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(request);
    zmq_ctx_shutdown(context);
    echo.join();
    zmq_setsockopt(reply, ZMQ_LINGER, &linger, sizeof(linger));
    zmq_close(reply);
    zmq_ctx_term(context);
    std::filesystem::remove_all(folder);
}

// One item is the badges of all 10,000 files: 100 folders of 100 files, some subscribed, some syncing,
// uploading or skipped, as a drive in use looks.
void BadgeLookups(benchmark::State& state)
{
    DKFinderSyncMirror mirror{{}};
    mirror.finderSyncServiceDidReceiveMountedDrives(
        {{"d1", {{"driveName", "Work"}, {"mountPoint", kMount}, {"cloudStartPath", "/Shared"}}}});
    nlohmann::json subscribed = nlohmann::json::array();
    nlohmann::json statuses = nlohmann::json::array();
    nlohmann::json skipped = nlohmann::json::array();
    for (int folder = 0; folder < 100; folder += 10)
        subscribed.push_back({{"path", "/Shared/F" + std::to_string(folder)}, {"status", 1}});
    for (int file = 0; file < kFiles; file += 50)
        statuses.push_back({{"path", "/Shared/F" + std::to_string(file / 100) + "/file" + std::to_string(file) + ".txt"}, {"status", 2}});
    for (int file = 7; file < kFiles; file += 500)
        skipped.push_back("/Shared/F" + std::to_string(file / 100) + "/file" + std::to_string(file) + ".txt");
    mirror.finderSyncServiceDidReceiveSubscribedPaths({{"driveId", "d1"}, {"subscribedPaths", subscribed}});
    mirror.finderSyncServiceDidReceiveSyncPathStatuses({{"driveId", "d1"}, {"subscribedPaths", statuses}});
    mirror.finderSyncServiceDidReceiveSkippedFiles({{"driveId", "d1"}, {"skippedPaths", skipped}, {"excludedPaths", nlohmann::json::array()}});
    std::vector<std::string> paths;
    for (int file = 0; file < kFiles; ++file)
        paths.push_back(kMount + "/F" + std::to_string(file / 100) + "/file" + std::to_string(file) + ".txt");
    for (auto _ : state)
        for (const auto& path : paths)
            benchmark::DoNotOptimize(mirror.badgeForPath(path));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BareRoundTrip)->UseRealTime();
BENCHMARK(BadgeLookups)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv, {{"BadgeLookups/real_time", "BareRoundTrip/real_time"}});
}
