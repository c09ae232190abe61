// The upload engine's own overhead: 10,000 small uploads at once, 500 one after another, and one 2 GiB
// chunked upload pushed through the whole domain with an instant fake uploader. Reports the time per
// upload and per chunk, the events and commands handled per second, and the resident memory after the run.
#include <atomic>
#include <fstream>

#include <benchmark/benchmark.h>

#include "CQRS/CommandHandlerMiddleware.h"
#include "tests/Upload/UploadTestSupport.h"

namespace {

using namespace upload;
using namespace upload::test;

// The count rises before the next handler runs, so a command whose handler fails is counted too.
// The Status of the rest of the chain goes back unchanged.
class CountingMiddleware final : public cqrs::CommandHandlerMiddleware {
public:
    std::atomic<std::int64_t> count{0};
    Status handle(const cqrs::CommandPtr& command, const Next& next) override
    {
        ++count;
        return next(command);
    }
};

// Counts events through the event log the engine writes once per published event.
class CountingLogger final : public OVUploadLogger {
public:
    // Debug and info entries share one total. A warning or an error is neither counted nor
    // printed.
    std::atomic<std::int64_t> count{0};
    void debug(const std::string&, const nlohmann::json&) override { ++count; }
    void info(const std::string&, const nlohmann::json&) override { ++count; }
    void warning(const std::string&, const nlohmann::json&) override {}
    void error(const std::string&, const nlohmann::json&) override {}
};

// The checksum the fake service echoes back, without reading the chunk.
class SizeChecksum final : public OVChecksumCalculator {
public:
    std::optional<std::string> checksumForFile(const std::string& path) override
    {
        // Only the file's metadata is read, so no hashing time enters the figures; a file of 1
        // byte gives "1". This form of file_size throws when the file is not there.
        return std::to_string(fs::file_size(path));
    }
};

// The kernel gives VmRSS in kB, so a line with 20480 kB comes back as 20.0. stod skips the blanks
// after the label and stops at the unit. Where the file or the line is absent the result is 0.
double residentMebibytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Member initialisers run before the constructor's body, so the collaborators declared below
// already exist when the body hands them to the gateway. The gateway is declared last and is
// therefore destroyed first, while this struct still holds them.
struct Engine {
    explicit Engine(const fs::path& root, nlohmann::json configuration)
    {
        fs::create_directories(root / "Cache");
        fs::create_directories(root / "UploadCache");
        // Set before the gateway gets the uploader, so no upload can start with file reading still
        // on.
        uploader->readsFiles = false;
        UploadGatewayOptions options;
        options.readinessDelay = std::chrono::milliseconds(0);
        options.commandMiddleware = {commands};
        options.presentationQueue = DispatchQueue::createSerial("bench.presentation");
        gateway = std::make_unique<UploadGateway>((root / "Cache").string(), (root / "UploadCache").string(), repositories, host, host,
                                                  uploader, std::make_shared<SizeChecksum>(), host, host, validation, validation, host,
                                                  std::make_shared<ConfigurationProvider>(std::move(configuration)),
                                                  std::make_shared<RealFileManager>(), host, events, host, options);
    }
    std::shared_ptr<MemoryRepositoryGroup> repositories = std::make_shared<MemoryRepositoryGroup>();
    std::shared_ptr<FakeUploader> uploader = std::make_shared<FakeUploader>();
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<AcceptingValidation> validation = std::make_shared<AcceptingValidation>();
    std::shared_ptr<CountingMiddleware> commands = std::make_shared<CountingMiddleware>();
    std::shared_ptr<CountingLogger> events = std::make_shared<CountingLogger>();
    std::unique_ptr<UploadGateway> gateway;
};

// With 2 seconds for 10,000 uploads the first figure is 200 us. When uploads overlap this is
// elapsed time shared out among them, not how long one of them took. The engine must still be
// alive here, since its counters and its gateway are read.
void report(benchmark::State& state, Engine& engine, double seconds, double units, const char* unitName)
{
    state.counters[std::string("us_per_") + unitName] = seconds * 1e6 / units;
    state.counters["events_per_s"] = static_cast<double>(engine.events->count) / seconds;
    state.counters["commands_per_s"] = static_cast<double>(engine.commands->count) / seconds;
    state.counters["events"] = static_cast<double>(engine.events->count);
    state.counters["commands"] = static_cast<double>(engine.commands->count);
    state.counters["stored_events_after"] = static_cast<double>(engine.gateway->storedEventCountForTesting());
    state.counters["rss_MiB_after"] = residentMebibytes();
}

// Small files sent through the engine all at once, or each once the one before it ended (the time one
// upload takes from the engine's command to its end when nothing else is queued).
void sendSmallFiles(benchmark::State& state, int uploads, bool oneAfterAnother)
{
    auto path = [](int index) { return "/Docs/f" + std::to_string(index) + ".txt"; };
    for (auto _ : state) {
        // Folder and engine are new in each iteration, so the event and command totals start at
        // zero and match the seconds measured below.
        TemporaryFolder folder;
        Engine engine(folder.path(), nlohmann::json::object());
        // The files are written before the clock starts. substr(1) drops the leading slash because
        // joining a path with an absolute one would discard the Cache folder on the left.
        for (int index = 0; index < uploads; ++index)
            writeFile(folder.path() / "Cache" / path(index).substr(1), "x");
        auto start = std::chrono::steady_clock::now();
        for (int index = 0; index < uploads; ++index) {
            engine.gateway->commander().upload(path(index), std::nullopt, std::nullopt);
            // Waiting here keeps the next upload from being asked for before this one is done,
            // which turns the figure per upload into a latency.
            if (oneAfterAnother)
                engine.host->journal.waitFor("done " + path(index), 1, std::chrono::minutes(1));
        }
        for (int index = 0; index < uploads && !oneAfterAnother; ++index)
            engine.host->journal.waitFor("done " + path(index), 1, std::chrono::minutes(10));
        // The drain lies inside the measured span, so work still queued after the last "done"
        // entry counts as well, and the totals are read once it has finished.
        engine.gateway->drainForTesting();
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // UseManualTime makes the library take this value as the iteration's time, which leaves
        // out creating the folder, the engine and the files.
        state.SetIterationTime(seconds);
        report(state, engine, seconds, uploads, "upload");
    }
}

void SmallUploads(benchmark::State& state) { sendSmallFiles(state, 10000, false); }
BENCHMARK(SmallUploads)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void SmallUploadLatency(benchmark::State& state) { sendSmallFiles(state, 500, true); }
BENCHMARK(SmallUploadLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void ChunkedUpload2GiB(benchmark::State& state)
{
    // 2 GiB is 2,147,483,648 bytes and a chunk 134,217,728, so the division below is exact and
    // gives 16 chunks.
    constexpr std::uint64_t kSize = 2ULL << 30;
    constexpr std::int64_t kChunkSize = 128LL << 20;
    for (auto _ : state) {
        TemporaryFolder folder;
        Engine engine(folder.path(), {{"RecommendedChunkUploadFileSize", kChunkSize}, {"RecommendedChunkSize", kChunkSize}});
        auto source = folder.path() / "Cache" / "big.bin";
        { std::ofstream(source, std::ios::binary); }
        // resize_file needs an existing file, so the line above creates an empty one and closes it
        // at once.
        fs::resize_file(source, kSize);  // sparse: the benchmark measures the engine, not the disk
        auto start = std::chrono::steady_clock::now();
        engine.gateway->commander().upload("/big.bin", std::nullopt, std::nullopt);
        engine.host->journal.waitFor("done /big.bin", 1, std::chrono::minutes(10));
        engine.gateway->drainForTesting();
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        report(state, engine, seconds, static_cast<double>(kSize / kChunkSize), "chunk");
        // us_per_chunk divides by the computed 16 and not by this count, so chunks requested more
        // than once show up here as a number above 16.
        state.counters["chunks_sent"] = engine.uploader->chunkRequestCount();
    }
}
BENCHMARK(ChunkedUpload2GiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
