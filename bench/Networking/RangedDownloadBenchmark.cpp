// Reads a 256 MiB file from the fake cloud on 127.0.0.1 in 4 MiB ranges, once through the client's
// ranged download and once with the curl program fetching the same ranges in one run (one connection),
// then whole, once through the client's full download (the read path's) and once with one curl download,
// and reports the throughputs and the client's share of curl's.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include <benchmark/benchmark.h>

#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawnp so that
// curl runs with this process's environment.
extern char** environ;

namespace {
constexpr std::uint64_t kFileSize = 256ull << 20;
// The file size must stay a multiple of the range size: 268,435,456 / 4,194,304 gives 64 full
// ranges. A shorter last range would fail the client's check, which expects exactly kRangeSize
// bytes each time.
constexpr std::uint64_t kRangeSize = 4ull << 20;

struct World {
    std::filesystem::path dir;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    BackendPtr backend;
    std::filesystem::path curlConfig;
    // The whole file comes over TLS, as from the cloud.
    std::unique_ptr<fakecloud::FakeCloud> tlsCloud;
    BackendPtr tlsBackend;
    std::filesystem::path certificateFile;

    World()
    {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("orvane-bench-net-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "root");
        {
            // The inner block closes the stream, so all 256 MiB are written out before either
            // server starts.
            std::ofstream out(dir / "root/big.bin", std::ios::binary);
            std::string block(1 << 20, '\0');
            for (std::uint64_t i = 0; i < kFileSize / block.size(); ++i) {
                // Changes one byte in every 4096. Since j is a multiple of 4096 it adds nothing to
                // the low eight bits, so the stored value is that of i: block 3 has the value 3 at
                // offsets 0, 4096, 8192 and so on, and the 256 blocks all differ.
                for (size_t j = 0; j < block.size(); j += 4096)
                    block[j] = static_cast<char>(i + j);
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        cloud = std::move(*fakecloud::FakeCloud::start({dir / "root"}));
        auto configuration = std::make_shared<BackendConfiguration>(cloud->baseURL(), HeaderMap{}, BackendType::cloud);
        backend = BackendFactory::backend(configuration, {}, nullptr);
        auto certificate = fakecloud::makeTestCertificate(dir / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
        if (!certificate)
            throw std::runtime_error(certificate.error());
        certificateFile = certificate->certificateFile;
        fakecloud::Options tls{dir / "root"};
        tls.certificateFile = certificate->certificateFile;
        tls.privateKeyFile = certificate->privateKeyFile;
        tlsCloud = std::move(*fakecloud::FakeCloud::start(tls));
        tlsBackend = BackendFactory::backend(
            std::make_shared<BackendConfiguration>(tlsCloud->baseURL(), HeaderMap{}, BackendType::cloud), {}, nullptr,
            certificateFile);
        curlConfig = dir / "curl.config";
        std::ofstream config(curlConfig);
        // Writes 64 sections for a single curl run. HTTP ranges include their last byte, hence the
        // minus one: the first is 0-4194303 and the second 4194304-8388607. "next" starts a new
        // transfer with its own options, which is why the output is repeated in each section.
        for (std::uint64_t offset = 0; offset < kFileSize; offset += kRangeSize) {
            if (offset)
                config << "next\n";
            config << "url = \"" << cloud->baseURL() << "/api/v1/fs-content/big.bin?entry_id=1\"\n"
                   << "range = \"" << offset << "-" << offset + kRangeSize - 1 << "\"\n"
                   << "output = \"/dev/null\"\nsilent\n";
        }
    }
    // Each client backend is released before the server it talks to, and the folder goes last
    // because the servers serve files from it.
    ~World()
    {
        backend.reset();
        cloud.reset();
        tlsBackend.reset();
        tlsCloud.reset();
        std::filesystem::remove_all(dir);
    }
};

World& world()
{
    // Built when the first benchmark asks for it. The benchmarks fetch it before they read the
    // clock, so writing the file and starting the servers are not timed.
    static World instance;
    return instance;
}

// Zero means no finished run, and main prints a comparison only when both of its values are
// positive. The library may call a benchmark several times while it looks for an iteration count;
// each finished call overwrites the value, so the last one counts.
double clientSeconds = 0;
double curlSeconds = 0;
double clientWholeSeconds = 0;
double curlWholeSeconds = 0;

// Runs the curl program with ARGUMENTS and waits for it; false when it could not run or failed.
bool runCurl(std::vector<std::string> arguments)
{
    // The pointers refer to the strings in the by-value parameter, which stays alive until the
    // function returns. The array must end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for curl. A failure comes back as the return value, and then there is no child
    // to wait for.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as failed, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Meant to be called once the loop is done, when the iteration count is final. Three seconds over
// six iterations gives 0.5 seconds per read of the whole file.
double secondsPerIteration(std::chrono::steady_clock::time_point started, const benchmark::State& state)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
           static_cast<double>(state.iterations());
}

void ClientRangedRead(benchmark::State& state)
{
    auto& w = world();
    auto request = std::make_shared<DownloadRequest>("/big.bin", "1");
    std::uint64_t total = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::uint64_t offset = 0; offset < kFileSize; offset += kRangeSize) {
            // Ranges are fetched strictly one after another: the next is asked for only when this
            // promise is fulfilled, which also keeps it alive for the callbacks that refer to it.
            std::promise<size_t> done;
            w.backend->download(
                request, offset, kRangeSize, [&](Bytes data, ResponsePtr) { done.set_value(data.size()); },
                [&](BackendError, ResponsePtr) { done.set_value(0); });
            size_t got = done.get_future().get();
            // A failed request reports 0 bytes, so this one check catches both errors and short
            // answers. Returning here leaves clientSeconds without a value from the broken run.
            if (got != kRangeSize) {
                state.SkipWithError("a range failed");
                return;
            }
            total += got;
        }
    }
    clientSeconds = secondsPerIteration(started, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void CurlProgramRangedRead(benchmark::State& state)
{
    auto& w = world();
    std::uint64_t total = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Starting the process is part of the measured time, but it is paid once per 256 MiB and
        // not once per range, because the config file holds all the ranges.
        if (!runCurl({"curl", "--fail", "--config", w.curlConfig.string()})) {
            state.SkipWithError("curl failed");
            return;
        }
        total += kFileSize;
    }
    curlSeconds = secondsPerIteration(started, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void ClientWholeFileRead(benchmark::State& state)
{
    auto& w = world();
    auto request = std::make_shared<DownloadRequest>("/big.bin", "1");
    std::uint64_t total = 0;
    auto started = std::chrono::steady_clock::now();
    // std::clock counts the processor time of all threads in this process, and the fake cloud runs
    // in it too. Curl is a separate process, so there is no matching counter for its run.
    const std::clock_t processor = std::clock();
    for (auto _ : state) {
        // Atomic because the pieces may be reported on another thread than the one waiting here.
        // It starts from zero in each iteration.
        std::atomic<std::uint64_t> received = 0;
        std::promise<bool> done;
        w.tlsBackend->download(
            request, [&](const Bytes& piece, TransferProgress) { received += piece.size(); },
            [&](URLSessionTaskPtr) { done.set_value(true); }, [&](BackendError, ResponsePtr) { done.set_value(false); });
        // Completion alone is not enough: the pieces must add up to the full file size, or a
        // cut-off download would look fast.
        if (!done.get_future().get() || received != kFileSize) {
            state.SkipWithError("the download failed");
            return;
        }
        total += received;
    }
    clientWholeSeconds = secondsPerIteration(started, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    // The processor time of the whole process (the server's sending and the client's receiving) per GiB.
    state.counters["cpu_s_per_GiB"] = static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC /
                                      (static_cast<double>(total) / (1 << 30));
}

void CurlProgramWholeFileRead(benchmark::State& state)
{
    auto& w = world();
    std::uint64_t total = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // With --fail curl exits with an error on an HTTP error status; without it an error page
        // would pass for a very quick download.
        if (!runCurl({"curl", "--fail", "--silent", "--cacert", w.certificateFile.string(), "--output", "/dev/null",
                      w.tlsCloud->baseURL() + "/api/v1/fs-content/big.bin?entry_id=1"})) {
            state.SkipWithError("curl failed");
            return;
        }
        total += kFileSize;
    }
    curlWholeSeconds = secondsPerIteration(started, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

BENCHMARK(ClientRangedRead)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(CurlProgramRangedRead)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(ClientWholeFileRead)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(CurlProgramWholeFileRead)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double mib = static_cast<double>(kFileSize) / (1 << 20);
    // Both times are for the whole file, so throughput is 256 MiB divided by them and the share is
    // curl's time over the client's. With 0.25 s for the client and 0.20 s for curl that is 1024
    // against 1280 MiB/s, or 80%. A benchmark left out by a filter keeps its zero, and the line is
    // skipped.
    if (clientSeconds > 0 && curlSeconds > 0)
        std::printf("ranges: client %.0f MiB/s, curl program %.0f MiB/s: client at %.0f%% of curl\n",
                    mib / clientSeconds, mib / curlSeconds, 100.0 * curlSeconds / clientSeconds);
    if (clientWholeSeconds > 0 && curlWholeSeconds > 0)
        std::printf("whole file: client %.0f MiB/s, curl program %.0f MiB/s: client at %.0f%% of curl\n",
                    mib / clientWholeSeconds, mib / curlWholeSeconds, 100.0 * curlWholeSeconds / clientWholeSeconds);
    benchmark::Shutdown();
    return 0;
}
