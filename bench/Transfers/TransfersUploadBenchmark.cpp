// Sends 1,000 small files (regular uploads) and one large file (chunked upload, 16 MiB chunks) to the
// fake cloud on 127.0.0.1 through the daemon's uploader and backend dispatcher, and the same bytes with
// plain libcurl POSTs in the same run; prints the time until the cloud holds every byte and the ratio.
// The large file is 256 MiB unless ORVANE_BENCH_BIG_MIB says otherwise (2048 for the 2 GiB run).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"
#include "FileSystem/Transfers/Upload/UploadManager.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/Strategies/CloudStrategiesSupervisor.h"
#include "bench/Common/RatioReporter.h"
#include "tests/support/FakeCloud/FakeCloud.h"

namespace {
constexpr int kSmallFiles = 1000;
constexpr std::int64_t kSmallSize = 4096;
// 16 shifted left by 20 bits is 16,777,216 bytes.
constexpr std::int64_t kChunkSize = 16ll << 20;
constexpr int kInFlight = 8;  // uploads at once, as the engine's workers send them

std::int64_t bigSize()
{
    // The default gives 256 << 20 = 268,435,456 bytes, and 2048 gives 2,147,483,648, which no
    // longer fits in 32 signed bits. The variable is read again at each call, so it must stay the
    // same from the cutting of the chunks to the last benchmark.
    const char* mib = std::getenv("ORVANE_BENCH_BIG_MIB");
    return (mib ? std::atoll(mib) : 256) << 20;
}

// Holds the local files, the fake cloud and the uploader for all four benchmarks. Entry i of
// smallFiles is the local file "s" + i, and chunks lists the pieces of the large file in upload
// order, numbered from 1.
struct World {
    std::filesystem::path dir;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::shared_ptr<BackendDispatcher> dispatcher;
    std::shared_ptr<UploadManager> manager;
    std::vector<std::filesystem::path> smallFiles;
    std::vector<upload::ChunkDTO> chunks;

    World()
    {
        dir = std::filesystem::temp_directory_path() / ("orvane-bench-transfers-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "root/Up");
        std::filesystem::create_directories(dir / "local");
        for (int i = 0; i < kSmallFiles; ++i) {
            auto path = dir / "local" / ("s" + std::to_string(i));
            // Each file is one letter repeated 4096 times, chosen by i % 26: file 0 holds "a",
            // file 27 holds "b".
            std::ofstream(path, std::ios::binary) << std::string(kSmallSize, static_cast<char>('a' + i % 26));
            smallFiles.push_back(path);
        }
        // One buffer is refilled for each chunk, so preparing a large file needs only 16 MiB of
        // memory for its content.
        std::string block(kChunkSize, '\0');
        for (std::int64_t start = 0, number = 1; start < bigSize(); start += kChunkSize, ++number) {
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<char>((start + static_cast<std::int64_t>(i)) * 131 >> 3);
            auto path = dir / "local" / ("chunk" + std::to_string(number));
            // Only the last chunk can be shorter. A size of 40 MiB gives chunks of 16, 16 and 8
            // MiB; the third starts at 32, and 32 + 16 >= 40 marks it as the last.
            std::int64_t length = std::min(kChunkSize, bigSize() - start);
            // The temporary stream closes at the end of this statement, so the bytes are written
            // out before the next one reads the file for its checksum.
            std::ofstream(path, std::ios::binary).write(block.data(), length);
            // The upload id stays empty here because the cloud hands it out during the upload;
            // UploaderChunkedBigFile sets it on its own copies.
            chunks.push_back({path.string(), number, DKFileChecksumCalculator::checksumForFileWithPath(path).value_or(""),
                              start + kChunkSize >= bigSize(), std::nullopt});
        }
        cloud = std::move(*fakecloud::FakeCloud::start({dir / "root"}));
        auto configuration = std::make_shared<BackendConfiguration>(cloud->baseURL(), HeaderMap{}, BackendType::cloud);
        dispatcher = std::make_shared<BackendDispatcher>(
            std::make_unique<CloudStrategiesSupervisor>(BackendFactory::backend(configuration, {}, nullptr)));
        manager = std::make_shared<UploadManager>(dispatcher, nullptr);
    }
    ~World()
    {
        // Takes things down from user to used: the manager was given the dispatcher, the
        // dispatcher talks to the cloud, and the cloud serves files below dir.
        manager.reset();
        dispatcher.reset();
        cloud.reset();
        std::filesystem::remove_all(dir);
    }
};

World& world()
{
    // Each benchmark calls this before its timed loop, so writing the files, computing checksums
    // and starting the cloud are not measured.
    static World instance;
    return instance;
}

// Turns the manager's callbacks into a blocking call: it returns once either callback has
// fulfilled the promise. Both callbacks share ownership of the promise, so it lives as long as
// either of them is kept, even after this function has returned.
bool uploadSmall(World& w, int index)
{
    upload::FileDTO file;
    file.path = "/Up/s" + std::to_string(index);
    file.versionPath = w.smallFiles[static_cast<std::size_t>(index)].string();
    auto done = std::make_shared<std::promise<bool>>();
    auto future = done->get_future();
    w.manager->upload(file, "Mon, 01 Jan 2024 00:00:00 GMT", nullptr, [done](const nlohmann::json&, const auto&) { done->set_value(true); },
                      [done](const Error&, const auto&) { done->set_value(false); });
    return future.get();
}

void UploaderSmallFiles(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        // Sends batches of eight, 1000 / 8 = 125 of them, and starts a batch only when the one
        // before has finished. The slowest upload therefore sets the length of its batch;
        // CurlSmallFiles batches the same way to keep the comparison even.
        for (int first = 0; first < kSmallFiles; first += kInFlight) {
            std::vector<std::future<bool>> running;
            // The index is captured by value because the loop goes on changing it while the tasks
            // run.
            for (int i = first; i < std::min(kSmallFiles, first + kInFlight); ++i)
                running.push_back(std::async(std::launch::async, [&w, i] { return uploadSmall(w, i); }));
            for (auto& one : running)
                if (!one.get())
                    state.SkipWithError("an upload failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallFiles * kSmallSize);
}

// libcurl keeps only a pointer to the POST data, so body must outlive the transfer; it does, as
// curl_easy_perform returns when the transfer is over. The explicit size lets the body contain
// zero bytes.
bool curlPost(CURL* easy, const std::string& url, const std::string& body)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Discards the answer but reports all of it as taken, since a smaller number makes libcurl
    // abort the transfer. The plus sign turns the lambda into a plain function pointer, which a
    // variadic call such as this one needs.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    long status = 0;
    bool ok = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error still counts as a completed transfer for libcurl, so the status is checked as
    // well.
    return ok && status < 300;
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CurlSmallFiles(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        for (int first = 0; first < kSmallFiles; first += kInFlight) {
            std::vector<std::future<bool>> running;
            for (int i = first; i < std::min(kSmallFiles, first + kInFlight); ++i)
                running.push_back(std::async(std::launch::async, [&w, i] {
                    // An easy handle must not be used by two threads at once, so each task has its
                    // own. Connections are kept per handle, so each file also opens a new one.
                    CURL* easy = curl_easy_init();
                    // The names start with "c", apart from the uploader's "s" files in the same
                    // folder. The local file is read inside the task, so disk reading is part of
                    // the measured time.
                    bool ok = curlPost(easy, w.cloud->baseURL() + "/api/v1/fs-content/Up/c" + std::to_string(i),
                                       readAll(w.smallFiles[static_cast<std::size_t>(i)]));
                    curl_easy_cleanup(easy);
                    return ok;
                }));
            for (auto& one : running)
                if (!one.get())
                    state.SkipWithError("a curl upload failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallFiles * kSmallSize);
}

void UploaderChunkedBigFile(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        std::optional<std::string> uploadId;
        // Takes a copy of each chunk, so the id set on it doesn't stay in the shared list.
        for (auto chunk : w.chunks) {
            // Empty for the first chunk; later ones carry the id from the answer before. The
            // chunks therefore have to go one after another.
            chunk.uploadId = uploadId;
            auto done = std::make_shared<std::promise<std::optional<std::string>>>();
            auto future = done->get_future();
            // The total size goes along with chunk 1 only.
            w.manager->upload(
                chunk, std::nullopt, "/Up/big.bin", std::nullopt,
                chunk.number == 1 ? std::optional<std::int64_t>(bigSize()) : std::nullopt, nullptr,
                [done](const nlohmann::json&, const std::optional<upload::HttpResponse>& response) {
                    // An answer without this header ends up like an error: no id, and the upload
                    // stops. That holds for the last chunk too.
                    done->set_value(response ? response->header("X-Orvane-Upload-Id") : std::nullopt);
                },
                [done](const Error&, const auto&) { done->set_value(std::nullopt); });
            uploadId = future.get();
            if (!uploadId) {
                state.SkipWithError("a chunk failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * bigSize());
}

void CurlBigFile(benchmark::State& state)
{
    auto& w = world();
    std::string whole;
    // Joins the chunks in order into the same bytes the uploader sends. This happens before the
    // timed loop, and the whole file stays in memory: 2 GiB with the setting 2048.
    for (const auto& chunk : w.chunks)
        whole += readAll(chunk.path);
    CURL* easy = curl_easy_init();
    for (auto _ : state)
        if (!curlPost(easy, w.cloud->baseURL() + "/api/v1/fs-content/Up/curl-big.bin", whole))
            state.SkipWithError("the curl upload failed");
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations() * bigSize());
}

// The fixed count stops the library from choosing its own number of repetitions. It becomes part
// of the name as "/iterations:2", so a change here must also be made in the pairs in main.
BENCHMARK(UploaderSmallFiles)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlSmallFiles)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UploaderChunkedBigFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlBigFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv,
                         {{"UploaderSmallFiles/iterations:2/real_time", "CurlSmallFiles/iterations:2/real_time"},
                          {"UploaderChunkedBigFile/iterations:1/real_time", "CurlBigFile/iterations:1/real_time"}});
}
