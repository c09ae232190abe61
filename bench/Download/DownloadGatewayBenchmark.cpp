// Reads a 256 MiB file through the download gateway in random 64 KiB reads, fetched from the fake cloud
// on 127.0.0.1 through the cloud client's ranged downloads and kept in a merging chunk storage over a
// sparse file, and compares it in the same run with sequential 64 KiB reads of the same bytes from the
// local disk. Each gateway iteration starts with an empty chunk storage, so every unit is fetched once.
// The side-by-side benchmarks read the same ranges through the gateway and through one bare libcurl
// handle in alternating turns and print gateway / bare throughput for random and sequential reads.
// The benchmark starts as the daemon does, with large copies tuned the same way.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <future>
#include <numeric>
#include <random>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "Modules/Download/Public/DownloadGateway.h"
#include "Modules/Download/Public/Storage/MergingChunkStorage.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "FileSystem/ReadPath/Download/ChunkedDownloader.h"
#include "Platform/Process/VectorCopies.h"
#include "bench/Common/RatioReporter.h"
#include "tests/Modules/Networking/SparseFileChunkEngine.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/NoWholeFileDownloads.h"

namespace {
constexpr std::int64_t kFileSize = 256ll << 20;
constexpr std::int64_t kReadSize = 64ll << 10;
constexpr std::int64_t kReadCount = kFileSize / kReadSize;

// The byte at a position: cheap to check, differs between blocks.
char patternByte(std::int64_t position)
{
    return static_cast<char>((position * 131) ^ (position >> 16));
}

class ChunkSize : public download::ChunkSizeSpecifier {
public:
    explicit ChunkSize(std::int64_t size) : m_size(size) {}
    std::int64_t chunkSizeForPath(const std::string&, const download::Attributes&) override { return m_size; }

private:
    std::int64_t m_size;
};

struct World {
    std::filesystem::path dir;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::shared_ptr<ChunkedDownloader> downloader;
    std::vector<std::int64_t> randomOrder;

    World()
    {
        dir = std::filesystem::temp_directory_path() / ("orvane-bench-download-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "root");
        {
            std::ofstream out(dir / "root/big.bin", std::ios::binary);
            std::string block(1 << 20, '\0');
            for (std::int64_t start = 0; start < kFileSize; start += static_cast<std::int64_t>(block.size())) {
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = patternByte(start + static_cast<std::int64_t>(i));
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        cloud = std::move(*fakecloud::FakeCloud::start({dir / "root"}));
        auto configuration = std::make_shared<BackendConfiguration>(cloud->baseURL(), HeaderMap{}, BackendType::cloud);
        auto backend = BackendFactory::backend(configuration, {std::make_shared<RequestIdentificationBackendMiddleware>()}, nullptr);
        downloader = std::make_shared<ChunkedDownloader>(backend);
        randomOrder.resize(kReadCount);
        std::iota(randomOrder.begin(), randomOrder.end(), 0);
        std::shuffle(randomOrder.begin(), randomOrder.end(), std::mt19937_64(42));
    }
    ~World()
    {
        downloader.reset();
        cloud.reset();
        std::filesystem::remove_all(dir);
    }
};

World& world()
{
    static World instance;
    return instance;
}

// One gateway with an empty merging chunk storage over a sparse file in its own folder (or, without
// keepChunks, a storage that keeps nothing).
struct Gateway {
    std::filesystem::path folder;
    std::unique_ptr<download::DownloadGateway> gateway;

    Gateway(World& w, std::int64_t chunkSize, int run, bool keepChunks = true)
    {
        folder = w.dir / ("chunks-" + std::to_string(chunkSize) + "-" + std::to_string(run));
        auto engine = std::make_shared<SparseFileChunkEngine>(folder);
        auto queue = DispatchQueue::createSerial("com.orvane.bench.chunk-storage");
        auto logger = std::make_shared<download::DownloadLoggerMock>();
        gateway = std::make_unique<download::DownloadGateway>(
            chunkSize, std::make_shared<ChunkSize>(chunkSize),
            [engine, queue, logger, keepChunks](const download::ChunkedDownloadInfo&) -> std::shared_ptr<download::ChunksStorage> {
                if (!keepChunks)
                    return std::make_shared<download::NoChunkStorage>();
                return std::make_shared<download::MergingChunkStorage>(engine, queue, logger);
            },
            w.downloader, std::make_shared<download::NoDownloadedFilesStorage>(), nullptr, std::make_shared<download::NoFileDownloader>(), logger);
    }
    ~Gateway()
    {
        gateway.reset();
        std::filesystem::remove_all(folder);
    }

    // The bytes of one read, or none on failure.
    std::optional<std::string> read(std::int64_t offset)
    {
        std::promise<std::optional<std::string>> done;
        gateway->download("/big.bin", "1", offset, kReadSize, download::Attributes(kFileSize, {}),
                          [&](std::optional<std::string> data, std::optional<Error>) { done.set_value(std::move(data)); });
        return done.get_future().get();
    }
};

bool looksRight(const std::string& data, std::int64_t offset)
{
    if (static_cast<std::int64_t>(data.size()) != kReadSize)
        return false;
    for (std::int64_t probe : {std::int64_t{0}, kReadSize / 2, kReadSize - 1})
        if (data[static_cast<size_t>(probe)] != patternByte(offset + probe))
            return false;
    return true;
}

void GatewayRandomReadsFromCloud(benchmark::State& state)
{
    auto& w = world();
    std::int64_t chunkSize = state.range(0);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto gateway = std::make_unique<Gateway>(w, chunkSize, run++);
        state.ResumeTiming();
        for (std::int64_t block : w.randomOrder) {
            auto data = gateway->read(block * kReadSize);
            if (!data || !looksRight(*data, block * kReadSize)) {
                state.SkipWithError("a read failed or returned wrong bytes");
                return;
            }
        }
        state.PauseTiming();
        gateway.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReadCount);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// The same random 64 KiB ranges straight through the client's ranged download, without the engine:
// how much of the gateway's time is the request itself.
void ChunkDownloaderRandomReads(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        for (std::int64_t block : w.randomOrder) {
            std::promise<Expected<std::string>> done;
            w.downloader->download("/big.bin", "1", block * kReadSize, kReadSize,
                                   [&](Expected<std::string> data) { done.set_value(std::move(data)); });
            auto data = done.get_future().get();
            if (!data || !looksRight(*data, block * kReadSize)) {
                state.SkipWithError("a ranged read failed or returned wrong bytes");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kReadCount);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// The same ranges with one bare libcurl handle on the calling thread: the floor for a request over
// this loopback server, without queues, middleware or answer checks.
void CurlEasyRandomReads(benchmark::State& state)
{
    auto& w = world();
    CURL* easy = curl_easy_init();
    std::string body;
    std::string url = w.cloud->baseURL() + "/api/v1/fs-content/big.bin?entry_id=1";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        for (std::int64_t block : w.randomOrder) {
            std::string range = std::to_string(block * kReadSize) + "-" + std::to_string(block * kReadSize + kReadSize - 1);
            curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
            body.clear();
            if (curl_easy_perform(easy) != CURLE_OK || !looksRight(body, block * kReadSize)) {
                state.SkipWithError("a curl read failed");
                curl_easy_cleanup(easy);
                return;
            }
        }
    }
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * kReadCount);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// One ranged read straight through the client's chunk downloader, waiting for it as the gateway's caller does.
std::optional<std::string> readThroughDownloader(std::int64_t offset)
{
    std::promise<Expected<std::string>> done;
    world().downloader->download("/big.bin", "1", offset, kReadSize, [&](Expected<std::string> data) { done.set_value(std::move(data)); });
    auto data = done.get_future().get();
    if (!data)
        return std::nullopt;
    return std::move(*data);
}

// A bare libcurl handle that keeps its connection: the floor for a request over this loopback server.
class BareCurl {
public:
    explicit BareCurl(const std::string& baseURL) : m_easy(curl_easy_init())
    {
        m_url = baseURL + "/api/v1/fs-content/big.bin?entry_id=1";
        curl_easy_setopt(m_easy, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(data, size * count);
            return size * count;
        });
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &m_body);
    }
    ~BareCurl() { curl_easy_cleanup(m_easy); }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    bool read(std::int64_t offset)
    {
        std::string range = std::to_string(offset) + "-" + std::to_string(offset + kReadSize - 1);
        curl_easy_setopt(m_easy, CURLOPT_RANGE, range.c_str());
        m_body.clear();
        return curl_easy_perform(m_easy) == CURLE_OK && looksRight(m_body, offset);
    }

private:
    CURL* m_easy;
    std::string m_url;
    std::string m_body;
};

// Gateway / bare handle throughput ratios of the side-by-side benchmarks, printed after the run.
std::map<std::string, double> gSideBySideRatios;

// The gateway (64 KiB units, empty chunk storage each iteration) and a bare libcurl handle read the same
// 64 KiB ranges in turns of kTurn reads, who goes first alternating, each side timed on its own: both
// see the same machine moment, so the ratio holds on a busy machine where absolute times drift.
void GatewayBesideBareCurl(benchmark::State& state, bool sequential, bool throughGateway = true, bool keepChunks = true)
{
    constexpr size_t kTurn = 64;
    auto& w = world();
    std::vector<std::int64_t> order(static_cast<size_t>(kReadCount));
    std::iota(order.begin(), order.end(), 0);
    if (!sequential)
        order = w.randomOrder;
    BareCurl bare(w.cloud->baseURL());
    using Clock = std::chrono::steady_clock;
    Clock::duration gatewayTime{}, bareTime{};
    int run = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto gateway = std::make_unique<Gateway>(w, 64 << 10, run++, keepChunks);
        state.ResumeTiming();
        for (size_t turn = 0; turn < order.size(); turn += kTurn) {
            auto end = std::min(order.size(), turn + kTurn);
            auto gatewayTurn = [&] {
                auto start = Clock::now();
                for (size_t i = turn; i < end; ++i) {
                    auto data = throughGateway ? gateway->read(order[i] * kReadSize) : readThroughDownloader(order[i] * kReadSize);
                    if (!data || !looksRight(*data, order[i] * kReadSize))
                        return false;
                }
                gatewayTime += Clock::now() - start;
                return true;
            };
            auto bareTurn = [&] {
                auto start = Clock::now();
                for (size_t i = turn; i < end; ++i)
                    if (!bare.read(order[i] * kReadSize))
                        return false;
                bareTime += Clock::now() - start;
                return true;
            };
            bool gatewayFirst = (turn / kTurn) % 2 == 0;
            bool ok = gatewayFirst ? gatewayTurn() && bareTurn() : bareTurn() && gatewayTurn();
            if (!ok) {
                state.SkipWithError("a read failed or returned wrong bytes");
                return;
            }
        }
        state.PauseTiming();
        gateway.reset();
        state.ResumeTiming();
    }
    const double bytes = static_cast<double>(state.iterations() * kFileSize);
    const double gatewaySeconds = std::chrono::duration<double>(gatewayTime).count();
    const double bareSeconds = std::chrono::duration<double>(bareTime).count();
    state.counters["gateway_MBps"] = bytes / gatewaySeconds / 1e6;
    state.counters["bare_MBps"] = bytes / bareSeconds / 1e6;
    state.counters["gateway/bare"] = bareSeconds / gatewaySeconds;
    if (throughGateway && keepChunks)
        gSideBySideRatios[sequential ? "sequential" : "random"] = bareSeconds / gatewaySeconds;
    state.SetItemsProcessed(state.iterations() * kReadCount * 2);
    state.SetBytesProcessed(state.iterations() * kFileSize * 2);
}

void GatewayBesideBareCurlRandomReads(benchmark::State& state) { GatewayBesideBareCurl(state, false); }
void GatewayBesideBareCurlSequentialReads(benchmark::State& state) { GatewayBesideBareCurl(state, true); }
// The client's ranged download alone beside the bare handle: the share of the gap that is the client's.
void ChunkDownloaderBesideBareCurlRandomReads(benchmark::State& state) { GatewayBesideBareCurl(state, false, false); }
// The gateway with a chunk storage that keeps nothing: the share of the gap that is storing the chunks.
void GatewayWithoutChunkStorageBesideBareCurlRandomReads(benchmark::State& state) { GatewayBesideBareCurl(state, false, true, false); }

// The same reads once every unit is held: what the chunk storage path costs by itself.
void GatewayRandomReadsFromChunkStorage(benchmark::State& state)
{
    auto& w = world();
    Gateway gateway(w, state.range(0), -1);
    for (std::int64_t block : w.randomOrder)
        if (!gateway.read(block * kReadSize)) {
            state.SkipWithError("filling the chunk storage failed");
            return;
        }
    for (auto _ : state) {
        for (std::int64_t block : w.randomOrder) {
            auto data = gateway.read(block * kReadSize);
            if (!data || !looksRight(*data, block * kReadSize)) {
                state.SkipWithError("a read failed or returned wrong bytes");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kReadCount);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void LocalDiskSequentialReads(benchmark::State& state)
{
    auto& w = world();
    int fd = ::open((w.dir / "root/big.bin").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open the local file");
        return;
    }
    std::string buffer(static_cast<size_t>(kReadSize), '\0');
    for (auto _ : state) {
        for (std::int64_t offset = 0; offset < kFileSize; offset += kReadSize) {
            ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
            if (got != kReadSize || !looksRight(buffer, offset)) {
                state.SkipWithError("a local read failed");
                ::close(fd);
                return;
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kReadCount);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Units of 64 KiB (one fetch per read) and of 1 MiB (one fetch per 16 reads, the rest from storage).
BENCHMARK(GatewayRandomReadsFromCloud)->ArgName("chunk")->Arg(64 << 10)->Arg(1 << 20)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChunkDownloaderRandomReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlEasyRandomReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GatewayBesideBareCurlRandomReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GatewayBesideBareCurlSequentialReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChunkDownloaderBesideBareCurlRandomReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GatewayWithoutChunkStorageBesideBareCurlRandomReads)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GatewayRandomReadsFromChunkStorage)->ArgName("chunk")->Arg(1 << 20)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LocalDiskSequentialReads)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
}

int main(int argc, char** argv)
{
    platform::relaunchWithVectorCopies(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios({{"GatewayRandomReadsFromCloud/chunk:65536/iterations:3/real_time", "LocalDiskSequentialReads/min_time:2.000/real_time"},
                          {"GatewayRandomReadsFromCloud/chunk:1048576/iterations:3/real_time", "LocalDiskSequentialReads/min_time:2.000/real_time"},
                          {"GatewayRandomReadsFromCloud/chunk:65536/iterations:3/real_time", "ChunkDownloaderRandomReads/iterations:3/real_time"},
                          {"ChunkDownloaderRandomReads/iterations:3/real_time", "CurlEasyRandomReads/iterations:3/real_time"}});
    std::printf("\nGateway throughput / bare libcurl handle throughput, 64 KiB reads side by side (1.0 = as fast):\n");
    for (const auto& [order, ratio] : gSideBySideRatios)
        std::printf("  %-10s %.2f (target: at least %.1f)\n", order.c_str(), ratio, order == "random" ? 0.8 : 0.9);
    benchmark::Shutdown();
    return 0;
}
