// The look-up of one item of a folder whose 10,000-item listing is in the listing provider's memory
// cache, as every stat and release of a file in the folder does it: through the item look-up, which reads
// the cached listing where it is, beside taking the whole listing (a copy) and finding the item in it.
// Stat-ing every file of a folder costs the folder's size times this; prints the throughput ratio.
#include <cstdio>

#include <unistd.h>

#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "bench/Common/RatioReporter.h"

namespace {

constexpr int kItems = 10000;
const std::string kFolder = "/Large Folder";

std::string itemPath(int index) { return kFolder + "/Document " + std::to_string(index) + ".txt"; }

// Answers every folder listing with the same 10,000 files; the other calls are never made here.
class ListingCloud : public StorageWebAPI {
public:
    ListingCloud()
    {
        auto files = nlohmann::json::array();
        for (int i = 0; i < kItems; ++i)
            files.push_back({{"path", itemPath(i)},
                             {"entry_id", "E" + std::to_string(i)},
                             {"size", i * 100},
                             {"uploaded_by", "owner"},
                             {"locked", false}});
        m_body = {{"folder_id", "F1"}, {"files", std::move(files)}, {"folders", nlohmann::json::array()}};
    }
    bool canServePath(const std::string&) const override { return true; }
    std::optional<CFSWebAPIResponse> listFolder(const std::string&, std::optional<std::string>& eTag,
                                                std::optional<Error>&) override
    {
        ++listings;
        eTag = "etag-1";
        return CFSWebAPIResponse{m_body, std::nullopt, nullptr};
    }
    std::optional<nlohmann::json> checkIfAuthorized(const std::string&, const std::string&, bool&,
                                                    std::optional<Error>&) override
    {
        return std::nullopt;
    }
    bool moveItemAtPath(const std::string&, const std::string&, std::optional<Error>&) override { return false; }
    CFSWebAPIResponse deleteItemAtPath(const std::string&) override { return {}; }
    CFSWebAPIResponse createFolderAtPath(const std::string&) override { return {}; }
    void cancelListingTasks() override {}

    int listings = 0;

private:
    nlohmann::json m_body;
};

struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<SQLitePureMetadataStorage> storage;
    ListingCloud cloud;
    std::unique_ptr<DKListingDataProvider> provider;

    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("orvane-listing-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto file = folder / SQLitePureMetadataStorage::kDatabaseFileName;
        storage = std::move(*SQLitePureMetadataStorage::create(file));
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(file.string())));
        if (!migrator.run())
            std::abort();
        // The clock stands still: the listing stays in memory for the whole run.
        provider = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
            .apiClient = cloud, .metadataDb = *storage, .userName = "owner",
            .now = [] { return std::chrono::steady_clock::time_point{}; }});
        std::optional<Error> error;
        auto listing = provider->contentsOfDirectoryAtPath(kFolder, error);
        if (!listing || listing->items().size() != kItems)
            std::abort();
    }
    ~Fixture()
    {
        provider.reset();
        storage.reset();
        std::error_code code;
        std::filesystem::remove_all(folder, code);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void check(benchmark::State& state, const std::optional<FileSystemItem>& item, int index)
{
    if (!item || item->entryID() != "E" + std::to_string(index))
        state.SkipWithError("wrong item");
}

void ItemLookup(benchmark::State& state)
{
    auto& f = fixture();
    int index = 0;
    for (auto _ : state) {
        std::optional<Error> error;
        check(state, f.provider->fileSystemItemAtPath(itemPath(index), error), index);
        index = (index + 1) % kItems;
    }
    if (f.cloud.listings != 1)
        state.SkipWithError("the listing left the cache");
    state.SetItemsProcessed(state.iterations());
}

void LookupInListingCopy(benchmark::State& state)
{
    auto& f = fixture();
    int index = 0;
    for (auto _ : state) {
        std::optional<Error> error;
        std::optional<FileSystemItem> item;
        if (auto listing = f.provider->contentsOfDirectoryAtPath(kFolder, error))
            if (const auto* found = listing->itemForPath(itemPath(index)))
                item = *found;
        check(state, item, index);
        index = (index + 1) % kItems;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ItemLookup)->MinTime(1)->UseRealTime();
BENCHMARK(LookupInListingCopy)->MinTime(1)->UseRealTime();
BENCHMARK(ItemLookup)->Threads(8)->MinTime(1)->UseRealTime();
BENCHMARK(LookupInListingCopy)->Threads(8)->MinTime(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv,
                         {{"LookupInListingCopy/min_time:1.000/real_time", "ItemLookup/min_time:1.000/real_time"},
                          {"LookupInListingCopy/min_time:1.000/real_time/threads:8",
                           "ItemLookup/min_time:1.000/real_time/threads:8"}});
}
