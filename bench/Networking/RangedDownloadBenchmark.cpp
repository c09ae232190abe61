// Reads a 256 MiB file from the fake cloud on 127.0.0.1 in 4 MiB ranges, once through the client's
// ranged download and once with the curl program fetching the same ranges in one run (one connection),
// and reports both throughputs and the client's share of curl's.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include <benchmark/benchmark.h>

#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "tests/support/FakeCloud/FakeCloud.h"

extern char** environ;

namespace {
constexpr std::uint64_t kFileSize = 256ull << 20;
constexpr std::uint64_t kRangeSize = 4ull << 20;

struct World {
    std::filesystem::path dir;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    BackendPtr backend;
    std::filesystem::path curlConfig;

    World()
    {
        dir = std::filesystem::temp_directory_path() / ("orvane-bench-net-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "root");
        {
            std::ofstream out(dir / "root/big.bin", std::ios::binary);
            std::string block(1 << 20, '\0');
            for (std::uint64_t i = 0; i < kFileSize / block.size(); ++i) {
                for (size_t j = 0; j < block.size(); j += 4096)
                    block[j] = static_cast<char>(i + j);
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
        }
        cloud = std::move(*fakecloud::FakeCloud::start({dir / "root"}));
        auto configuration = std::make_shared<BackendConfiguration>(cloud->baseURL(), HeaderMap{}, BackendType::cloud);
        backend = BackendFactory::backend(configuration, {}, nullptr);
        curlConfig = dir / "curl.config";
        std::ofstream config(curlConfig);
        for (std::uint64_t offset = 0; offset < kFileSize; offset += kRangeSize) {
            if (offset)
                config << "next\n";
            config << "url = \"" << cloud->baseURL() << "/api/v1/fs-content/big.bin?entry_id=1\"\n"
                   << "range = \"" << offset << "-" << offset + kRangeSize - 1 << "\"\n"
                   << "output = \"/dev/null\"\nsilent\n";
        }
    }
    ~World()
    {
        backend.reset();
        cloud.reset();
        std::filesystem::remove_all(dir);
    }
};

World& world()
{
    static World instance;
    return instance;
}

double clientSeconds = 0;
double curlSeconds = 0;

void ClientRangedRead(benchmark::State& state)
{
    auto& w = world();
    auto request = std::make_shared<DownloadRequest>("/big.bin", "1");
    std::uint64_t total = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::uint64_t offset = 0; offset < kFileSize; offset += kRangeSize) {
            std::promise<size_t> done;
            w.backend->download(
                request, offset, kRangeSize, [&](Bytes data, ResponsePtr) { done.set_value(data.size()); },
                [&](BackendError, ResponsePtr) { done.set_value(0); });
            size_t got = done.get_future().get();
            if (got != kRangeSize) {
                state.SkipWithError("a range failed");
                return;
            }
            total += got;
        }
    }
    clientSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
                    static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

void CurlProgramRangedRead(benchmark::State& state)
{
    auto& w = world();
    std::uint64_t total = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string config = w.curlConfig.string();
        std::vector<std::string> arguments{"curl", "--fail", "--config", config};
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot run curl");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        total += kFileSize;
    }
    curlSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
                  static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

BENCHMARK(ClientRangedRead)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(CurlProgramRangedRead)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (clientSeconds > 0 && curlSeconds > 0) {
        double mib = static_cast<double>(kFileSize) / (1 << 20);
        std::printf("client %.0f MiB/s, curl program %.0f MiB/s: client at %.0f%% of curl\n", mib / clientSeconds,
                    mib / curlSeconds, 100.0 * curlSeconds / clientSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
