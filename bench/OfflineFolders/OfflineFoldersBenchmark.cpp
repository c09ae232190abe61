// Offline folders against what a user would pick instead:
// - a sequential read of an offline file through the mount against the same read straight from the drive's
//   sync folder (real processes: the fake cloud, OrvaneConnect, OrvaneDriveFS, the stand-in sync engine);
// - "path_status_update" frames of 100,000 paths handled by the offline service (decoding, the drive's
//   status tree, the event and the publication) against decoding them alone.
// ORVANE_BENCH_OFFLINE_BYTES sets the file's size (default 1 GiB); ORVANE_BENCH_SKIP_MOUNT=1 leaves the mount
// part out.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include <benchmark/benchmark.h>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathStatusUpdateNotificationHandler.h"
#include "bench/Common/RatioReporter.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"

namespace fs = std::filesystem;
using namespace orvane_test;

namespace {
constexpr std::size_t kPaths = 100000;

// Spreads the paths over 100 folders with 1,000 files each. Every third index gets status 1 and
// the rest 2: index 107 becomes "/Documents/folder7/file107.txt" with status 2. In total 33,334
// paths have status 1 and 66,666 have 2.
std::string frameText()
{
    nlohmann::json paths = nlohmann::json::object();
    for (std::size_t index = 0; index < kPaths; ++index)
        paths["/Documents/folder" + std::to_string(index % 100) + "/file" + std::to_string(index) + ".txt"] = index % 3 == 0 ? 1 : 2;
    return nlohmann::json{{"method", "path_status_update"}, {"params", {{"drive_id", "D-1"}, {"location_id", 1}, {"paths", paths}}}}.dump();
}

// Stands in for the user interface. Plain notices do nothing, and every question is answered
// before the method returns, so the service never waits for a person.
class NoNotices final : public DKOfflineServiceNotifications {
public:
    void showSubscribedPathNotification(std::size_t) override {}
    void showUnsubscribedPathNotification(std::size_t) override {}
    void showCanNotUnsubscribeAlert() override {}
    void showConnectFolderIssueNotificationWithMessage(const std::string&) override {}
    void showNotificationFolderWillBeNoLongerSynced(std::size_t) override {}
    void showNotificationNoSnapshot() override {}
    void showNotificationNotEnoughDiskSpace(std::int64_t) override {}
    void showNotificationLowDiskSpace(double, std::int64_t) override {}
    void showNotificationSyncingNotAllowedForPath(const std::string&, std::int64_t) override {}
    void showInternetConnectionRequired() override {}
    void showOnlineConnectionRequired() override {}
    void showCloudStartPathUnderSharedForAllMountedDrives() override {}
    void showUnsyncedContentMoved() override {}
    void showConnectedFolderRegistered(bool) override {}
    void showConnectedFolderUnregistered(bool) override {}
    // The one question answered with consent; the two others that offer a choice are cancelled.
    void askAllowSyncingForPath(const std::string&, std::int64_t, std::function<void(bool)> answer) override { answer(true); }
    void askRemoveCloudFolder(const std::string&, std::function<void(RemoveCloudFolderChoice)> answer) override
    {
        answer(RemoveCloudFolderChoice::cancel);
    }
    void askFolderNameClash(const std::string&, bool, std::function<void(FolderNameClashChoice)> answer) override
    {
        answer(FolderNameClashChoice::cancel);
    }
    // An empty result means that no folder was picked.
    void pickConnectedFolder(const std::string&, std::function<void(std::optional<std::pair<std::string, std::string>>)> picked) override
    {
        picked(std::nullopt);
    }
};

// Parsing the JSON text is inside the loop here and in the service benchmark alike, so the ratio
// shows what handling adds to parsing and decoding together.
void DecodeFrameAlone(benchmark::State& state)
{
    auto text = frameText();
    for (auto _ : state) {
        auto frame = nlohmann::json::parse(text);
        const auto& params = frame.at("params");
        auto decoded = DKOfflineServicePathStatusUpdateNotificationHandler::decodePathStatuses(params.at("paths"), params.value("location_id", 0));
        benchmark::DoNotOptimize(decoded.statuses.data());
    }
    // One item is a whole frame of 100,000 paths, not a single path.
    state.SetItemsProcessed(state.iterations());
}

void HandleFrameInTheService(benchmark::State& state)
{
    auto text = frameText();
    // The frames are handed to the handler directly further down, so these addresses need not lead
    // to a running sync engine.
    auto manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(
        DKIPCTransportConfiguration::configuration("ipc:///nonexistent/api", "ipc:///nonexistent/notify", DKIPCTransportConfiguration::client),
        DKDesktopSyncLifecycleManagerConfiguration::configuration("ipc:///nonexistent/api", "ipc:///nonexistent/notify", "bench", "bench", nullptr));
    // The parts have to be complete before the factory call, which takes them by move.
    DKOfflineServiceFactory::Parts parts;
    parts.service.desktopSyncManager = manager;
    parts.service.listenersDispatcher = OVListenersDispatcher::create();
    parts.service.notifications = std::make_shared<NoNotices>();
    parts.logToOwnFile = false;
    auto service = DKOfflineServiceFactory::offlineService(std::move(parts));
    // The subscription must match the frame: all its paths lie under "/Documents", and its
    // drive_id is the same "D-1". With another drive or folder the frame would not concern a
    // subscribed path.
    service->updateSubscribedPaths({SubscribedPath("/Documents", SubscribedPathStatus::synced, {})}, "D-1");
    // The handler the service's notification dispatcher gives the frame to, called on this thread.
    DKOfflineServicePathStatusUpdateNotificationHandler handler(service);
    for (auto _ : state) {
        // Parsed anew in each pass, as in the decoding benchmark, so that both sides carry the
        // same cost.
        auto frame = nlohmann::json::parse(text);
        auto handled = handler.handle(frame.at("method").get<std::string>(), frame.at("params"));
        benchmark::DoNotOptimize(handled);
    }
    state.SetItemsProcessed(state.iterations());
}

// The minimum time becomes part of the reported name as "/min_time:2.000", and main looks the
// results up by that name.
BENCHMARK(DecodeFrameAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HandleFrameInTheService)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Seconds for one sequential read of the whole file in 1 MiB steps; negative when it failed or the file
// did not give exactly `bytes` bytes.
double readSeconds(const fs::path& path, std::int64_t bytes)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    // The buffer is allocated and zeroed before the clock starts, so its page faults are not
    // counted as reading.
    std::vector<char> buffer(1 << 20);
    auto start = std::chrono::steady_clock::now();
    ssize_t got = 0;
    std::int64_t total = 0;
    // The loop ends on 0 at the end of the file and on a negative value for an error. The last
    // value is kept in got so that the two can be told apart below.
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
        total += got;
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    return got < 0 || total != bytes ? -1 : seconds;
}

// Whether both files hold the same bytes (read in 1 MiB steps, untimed).
bool sameBytes(const fs::path& first, const fs::path& second)
{
    std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
    std::vector<char> left(1 << 20), right(1 << 20);
    // A short last read sets the end-of-file and fail flags, but its bytes are still compared
    // before the loop ends. A file of exactly 2 MiB takes three passes, the third reading 0 bytes
    // on both sides.
    while (a && b) {
        a.read(left.data(), static_cast<std::streamsize>(left.size()));
        b.read(right.data(), static_cast<std::streamsize>(right.size()));
        // Different counts mean different lengths, and checking them first keeps the comparison
        // within what was read.
        if (a.gcount() != b.gcount() || !std::equal(left.begin(), left.begin() + a.gcount(), right.begin()))
            return false;
    }
    // Both files must have ended normally. A file that could not be opened skips the loop without
    // reaching its end, so the result is false and not an accidental match.
    return a.eof() && b.eof();
}

// Content downloads the cloud served to anyone but the sync engine (the daemon's reads).
std::size_t daemonContentRequests(fakecloud::FakeCloud& cloud)
{
    // The prefix also matches longer routes such as "/api/v1/fs-content-chunked". A request
    // without a User-Agent is counted too, so an unknown reader shows up instead of being missed.
    std::size_t count = 0;
    for (const auto& request : cloud.requests())
        if (request.method == "GET" && request.path.starts_with("/api/v1/fs-content")
            && request.header("User-Agent").value_or("") != "OrvaneSyncService")
            ++count;
    return count;
}

// The return value becomes the exit status of the program: 0 when the ratio was measured, 1 when
// any step failed.
int mountReadRatio(std::int64_t bytes)
{
    RealDaemonWorld world;
    fs::create_directories(world.cloudFolder() / "Offline");
    {
        std::ofstream file(world.cloudFolder() / "Offline" / "Large.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        // Marks every 4096th byte with the number of the current MiB, so a block served from the
        // wrong place is noticed in the comparison later; the values repeat after 256 MiB. The
        // last write is cut to size: for 1.5 MiB it writes 1,048,576 and then 524,288 bytes.
        for (std::int64_t written = 0; written < bytes; written += static_cast<std::int64_t>(block.size())) {
            for (std::size_t index = 0; index < block.size(); index += 4096)
                block[index] = static_cast<char>(written >> 20);
            file.write(block.data(), static_cast<std::streamsize>(std::min<std::int64_t>(block.size(), bytes - written)));
        }
    }
    if (!world.startCloud())
        return 1;
    // Has to come before startApplication, so that the application is started with this variable
    // in its environment.
    world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
    // Each step needs the one before it, and the short-circuit stops at the first that fails.
    if (!world.startApplication() || !world.addDrive("Bench") || !world.waitForMountedDaemon("Bench")) {
        std::cerr << "the drive could not be mounted\n" << world.logs() << "\n";
        return 1;
    }
    auto driveId = world.listedDrive("Bench").value("driveId", std::string());
    auto local = world.supportFolder() / ".Sync" / driveId / "Offline" / "Large.bin";
    // The output is kept only for the error message. Whether the sync worked is judged by the
    // local file reaching its full size.
    auto run = world.runTool({"offline", "sync", "Bench", "/Offline"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    std::error_code error;
    // Existence is not enough, because the file may still be growing while the engine copies. The
    // error_code overloads keep a missing file from throwing; file_size then returns the largest
    // possible value, which does not equal the expected size.
    while (std::chrono::steady_clock::now() < deadline
           && !(fs::exists(local, error) && fs::file_size(local, error) == static_cast<std::uintmax_t>(bytes)))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the engine copies; bounded wait
    // The loop also ends at the deadline, so the size is checked once more to tell arrival from
    // timeout.
    if (fs::file_size(local, error) != static_cast<std::uintmax_t>(bytes)) {
        std::cerr << "the offline copy did not arrive: " << run.output << "\n" << world.logs() << "\n";
        (void)world.quitApplication();
        return 1;
    }
    auto mounted = world.mountPoint("Bench") / "Offline" / "Large.bin";
    // Taken before the untimed first read, so a download caused by that read counts against the
    // result as well.
    auto downloadsBefore = daemonContentRequests(world.cloud());
    (void)readSeconds(mounted, bytes);  // the first open settles the daemon's metadata; both sides are then warm
    double throughMount = readSeconds(mounted, bytes);
    double direct = readSeconds(local, bytes);
    // Must be 0: a content download by the daemon would mean that the mount read from the cloud
    // and not from the offline copy. It is counted before sameBytes runs, so the comparison's own
    // reads do not enter into it.
    auto downloads = daemonContentRequests(world.cloud()) - downloadsBefore;
    bool cloudsBytes = sameBytes(mounted, world.cloudFolder() / "Offline" / "Large.bin");
    // A negative time is a failed or short read from readSeconds. Any of these conditions makes
    // the ratio meaningless, so none is printed.
    if (throughMount <= 0 || direct <= 0 || downloads != 0 || !cloudsBytes) {
        std::cerr << "the reads did not measure the offline copy: mount " << throughMount << " s, sync folder " << direct
                  << " s, content downloads during the reads " << downloads
                  << (cloudsBytes ? "" : ", the mount gave other bytes than the cloud's") << "\n";
        (void)world.quitApplication();
        return 1;
    }
    // The ratio divides times, so above 1 means the mount is slower. For 1024 MiB, 0.6 s through
    // the mount and 0.5 s from the folder print as 1707 and 2048 MiB/s with a ratio of 1.20.
    std::printf("\nSequential read of %.0f MiB offline file: through the mount %.3f s (%.0f MiB/s), sync folder %.3f s (%.0f MiB/s), "
                "ratio mount/sync-folder time %.2f\n",
                bytes / 1048576.0, throughMount, bytes / 1048576.0 / throughMount, direct, bytes / 1048576.0 / direct,
                throughMount / direct);
    (void)world.quitApplication();
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must equal the registered ones including the minimum time; changing MinTime above
    // means changing them here.
    reporter.printRatios({{"HandleFrameInTheService/min_time:2.000", "DecodeFrameAlone/min_time:2.000"}});
    benchmark::Shutdown();
    const char* skip = std::getenv("ORVANE_BENCH_SKIP_MOUNT");
    // Only the exact value "1" skips the mount part; "0", "true" or an empty value still runs it.
    if (skip && std::string(skip) == "1")
        return 0;
    const char* size = std::getenv("ORVANE_BENCH_OFFLINE_BYTES");
    std::int64_t bytes = size ? std::atoll(size) : (std::int64_t{1} << 30);
    return mountReadRatio(bytes);
}
