// Paging through 1,000 results of the fake cloud on 127.0.0.1 (50 pages of 20): through the results
// provider (requests, decoding off the main queue, merging, rows) and the table's generic data source
// reloading after every page, as the search window does; against bare requests of the same 50 pages
// on the same backend, each body only received. One iteration is the whole walk; times are wall-clock
// times, what the user waits for.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <benchmark/benchmark.h>

#include "bench/Common/RatioReporter.h"
#include "Components/Search/SearchRequest.h"
#include "Components/Search/SearchResultsProvider.h"
#include "Components/UIKit/DataSource/GenericDataSource.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/FakeCloud/FakeCloud.h"

namespace {

// bareRequests steps through this count in page-sized offsets: 1000 / 20 gives 50 requests, from
// offset 0 to offset 980. The provider's walk must end with the same number of rows, so changing
// it changes the files on disk, both walks and the item counts together.
constexpr int kResults = 1000;
constexpr int kPageSize = 20;
// The limit applies to each single wait, not to the whole walk.
constexpr auto kWait = std::chrono::seconds(30);

class NoProxy : public OVProxyProvider {
public:
    std::optional<NetworkingProxy> proxy() const override { return std::nullopt; }
};

// Answers for any drive with the one backend built in the constructor, so both benchmarks go
// through the same object. m_provider has to stay declared before m_backend: members are
// initialised in declaration order, and the second initialiser calls the first member.
class CloudBackends final : public OVBackendProvider {
public:
    explicit CloudBackends(const std::string& baseURL)
        : m_provider(HeaderMap{}, std::make_shared<NoProxy>(), [] {}),
          m_backend(m_provider.backendWithBaseURLString(baseURL, {}, DKBackendProvider::AuthMiddleware::off))
    {
    }
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override { return m_backend; }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive&, const SupportToken&) override { return nullptr; }

private:
    DKBackendProvider m_provider;
    BackendPtr m_backend;
};

struct World {
    std::filesystem::path folder;
    std::unique_ptr<fakecloud::FakeCloud> cloud;
    std::shared_ptr<CloudBackends> backends;
    std::shared_ptr<Drive> drive;

    World()
    {
        // The process id keeps two runs at the same time out of each other's folder. remove_all
        // then clears what an earlier process with the same id may have left, since extra files
        // could change the number of matches.
        folder = std::filesystem::temp_directory_path() / ("orvane-search-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        for (int i = 0; i < kResults; ++i) {
            // Puts 100 files in each of ten folders, and adding 10000 keeps each number five
            // digits long: i = 237 becomes Team/folder-2/report-10237.txt. Every file name holds
            // the "report-" that query() asks for.
            auto path = folder / "Team" / ("folder-" + std::to_string(i / 100)) / ("report-" + std::to_string(10000 + i) + ".txt");
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << i;
        }
        fakecloud::Options options;
        options.root = folder;
        options.recordRequests = false;
        options.tcpNoDelay = true;
        cloud = std::move(*fakecloud::FakeCloud::start(options));
        // The bare requests pass an offset but no page size, so the server's page must equal the
        // step of their loop. With another value the pages would overlap or leave gaps.
        cloud->setSearchPageSize(kPageSize);
        backends = std::make_shared<CloudBackends>(cloud->baseURL());
        drive = Drive::make("Team", "bench-drive", (folder / "Team").string(), "", "ann", "team.example.com", "", "dev", "/Team", 1);
        drive->mountStatus = true;
    }
    ~World()
    {
        // The server goes first, because the folder removed next is the root it serves.
        cloud.reset();
        std::filesystem::remove_all(folder);
    }
    SearchQuery query() const { return SearchQuery{"report-", drive, "/Team", {}, {}, {}, {}}; }
};

World& world()
{
    // Built by the first benchmark that asks, before its timed loop starts, so writing the files
    // and starting the server count in neither result.
    static World* instance = new World();
    return *instance;
}

void providerAndDataSource(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        auto provider = SearchResultsProvider::create(w.backends);
        auto source = std::make_shared<GenericDataSource<SearchResultEntry>>(provider, ResultsPage{10, 0});
        int reloads = 0;
        // Each refresh the provider announces starts a reload of the table's source; the counter
        // rises only when that reload has completed.
        auto token = provider->refreshNotifier()->registerBlock([&] { source->reload([&](std::optional<Error>) { ++reloads; }); });
        bool pageDone = false;
        bool failed = false;
        // A failure sticks: if page 3 fails, a later success can't clear the flag, and the paging
        // loop below ends.
        auto done = [&](const SearchResultsUpdateStatus& status) {
            failed = failed || status.kind != SearchResultsUpdateStatus::Kind::succeeded;
            pageDone = true;
        };
        provider->search(w.query(), done);
        // Waits by running the main queue instead of blocking on it, so that work posted there can
        // go on in the meantime.
        MainQueue::runUntil([&] { return pageDone; }, kWait);
        while (provider->hasMore() && !failed) {
            // Must be cleared before the request goes out; left true from the page before, it
            // would end the next wait at once.
            pageDone = false;
            provider->loadMore(done);
            MainQueue::runUntil([&] { return pageDone; }, kWait);
        }
        int expectedReloads = reloads;
        // The last page can be reported before the table has reloaded, so the clock runs on until
        // the source shows one section with all 1000 rows. If that never happens, the wait ends at
        // its limit and the check below rejects the iteration.
        MainQueue::runUntil([&] { return source->numberOfSections() == 1 && source->numberOfRows() == kResults; }, kWait);
        if (failed || source->numberOfRows() != kResults) {
            state.SkipWithError("the walk did not reach every result");
            break;
        }
        benchmark::DoNotOptimize(expectedReloads);
    }
    state.SetItemsProcessed(state.iterations() * kResults);
}

void bareRequests(benchmark::State& state)
{
    auto& w = world();
    auto backend = w.backends->backendForDrive(*w.drive);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int offset = 0; offset < kResults; offset += kPageSize) {
            // A promise can be fulfilled only once, so each request gets its own. Waiting for it
            // before the next offset keeps the requests strictly one after another, and so no two
            // callbacks add to bytes at once.
            std::promise<bool> answered;
            auto future = answered.get_future();
            backend->metadata(std::make_shared<SearchRequest>(w.query(), offset, false),
                              [&](Bytes data, ResponsePtr) {
                                  bytes += data.size();
                                  answered.set_value(true);
                              },
                              [&](BackendError, ResponsePtr) { answered.set_value(false); });
            if (future.wait_for(kWait) != std::future_status::ready || !future.get()) {
                state.SkipWithError("a bare request failed");
                return;
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kResults);
}

}  // namespace

// Wall-clock time is needed because this thread mostly waits while others work. It also adds
// "/real_time" to the benchmark's name, which the pair given in main has to repeat.
BENCHMARK(providerAndDataSource)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv, {{"providerAndDataSource/real_time", "bareRequests/real_time"}});
}
