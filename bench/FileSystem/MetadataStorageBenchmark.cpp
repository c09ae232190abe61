// Fills a metadata database with 100,000 items (1,000 folders of 100 files) and measures folder listings
// and single-item look-ups per second through the storage (its reader pool, item cache and locking)
// beside the same queries on one plain SQLite connection with prepared statements; prints the ratios and
// the database's size on disk.
#include <cstdio>
#include <random>

#include <sqlite3.h>
#include <unistd.h>

#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "bench/Common/RatioReporter.h"

namespace {

// Builds one database on disk and queries it by two routes: through the storage object and through
// a bare SQLite connection to the same file. The Database fixture is created on first use and
// shared by all benchmarks and by main, which reads the file's size at the end. Each storage
// benchmark has a plain counterpart that starts from the same random seed, so both ask for the
// same paths in the same order. Every iteration checks its result, so a wrong or empty answer is
// reported as an error and not as a fast run.
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

struct Database {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::unique_ptr<SQLitePureMetadataStorage> storage;
    sqlite3* plain = nullptr;
    sqlite3_stmt* plainListing = nullptr;
    sqlite3_stmt* plainLookup = nullptr;

    Database()
    {
        // The process ID keeps simultaneous runs apart; the removal that follows clears what an
        // earlier process with the same ID may have left.
        folder = std::filesystem::temp_directory_path() / ("orvane-metadata-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = folder / SQLitePureMetadataStorage::kDatabaseFileName;
        storage = std::move(*SQLitePureMetadataStorage::create(file));
        // The migrator works through its own connection to the file and has to finish before the
        // first insert.
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(file.string())));
        if (!migrator.run())
            std::abort();
        std::vector<FileSystemItem> items;
        // Each folder is an item too: 1,000 × (100 + 1) = 101,000.
        items.reserve(kFolders * (kFilesPerFolder + 1));
        for (int f = 0; f < kFolders; ++f) {
            const std::string folderPath = "/Folder " + std::to_string(f);
            // The ID given here is what the files name as their parent: folder 7 is "F7", and its
            // file 3 is "E7-3" with parent "F7". The plain listing query depends on that link.
            items.emplace_back(folderPath, std::nullopt, "F" + std::to_string(f), "0", FileSystemItemType::folder, "");
            for (int i = 0; i < kFilesPerFolder; ++i) {
                FileSystemItem item(folderPath + "/Document " + std::to_string(i) + ".txt", std::string("g"),
                                    "E" + std::to_string(f) + "-" + std::to_string(i), "F" + std::to_string(f),
                                    FileSystemItemType::file, "owner");
                item.setSize(static_cast<std::uint64_t>(i) * 1000);
                item.setModificationDate(1'700'000'000.0 + i);
                items.push_back(std::move(item));
            }
        }
        if (!storage->insertItems(items, true))
            std::abort();
        // Opened after the data is in place, since preparing a statement needs its table to exist.
        sqlite3_open_v2(file.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr);
        // The inner query turns the folder's path into its ID and the outer one collects the items
        // with that parent. The path is matched in its lowercased form, so callers must lowercase
        // the key before binding.
        sqlite3_prepare_v2(plain,
                           "SELECT * FROM FileSystemItems WHERE ParentFolderID = (SELECT ItemID FROM FileSystemItems "
                           "WHERE LowercasedPath = ?)",
                           -1, &plainListing, nullptr);
        sqlite3_prepare_v2(plain, "SELECT * FROM FileSystemItems WHERE LowercasedPath = ? LIMIT 1", -1, &plainLookup, nullptr);
    }
    ~Database()
    {
        // Statements go before their connection, because sqlite3_close refuses to close while any
        // are left. The storage is released before its folder is deleted.
        sqlite3_finalize(plainListing);
        sqlite3_finalize(plainLookup);
        sqlite3_close(plain);
        storage.reset();
        std::filesystem::remove_all(folder);
    }
};

Database& database()
{
    // A function-local static is built once even when several threads arrive together. The
    // benchmarks fetch it before their timed loops, so filling it isn't measured.
    static Database instance;
    return instance;
}

std::string folderPath(std::mt19937& random) { return "/Folder " + std::to_string(random() % kFolders); }
std::string filePath(std::mt19937& random)
{
    return folderPath(random) + "/Document " + std::to_string(random() % kFilesPerFolder) + ".txt";
}

// Reads every column of every row, as the storage does when it builds items.
std::int64_t stepAll(sqlite3_stmt* statement)
{
    std::int64_t rows = 0;
    // An error ends the loop just as the last row does, so callers notice it through the row
    // count.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < 11; ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
        ++rows;
    }
    return rows;
}

void StorageListing(benchmark::State& state)
{
    auto& db = database();
    // Local to the call, so with 8 threads each has its own generator, and all of them walk the
    // same sequence of folders.
    std::mt19937 random(1);
    for (auto _ : state) {
        auto items = db.storage->contentsOfDirectoryAtPath(folderPath(random));
        if (!items || items->size() != kFilesPerFolder)
            state.SkipWithError("wrong listing");
    }
    state.SetItemsProcessed(state.iterations());
}

void PlainSQLiteListing(benchmark::State& state)
{
    auto& db = database();
    std::mt19937 random(1);
    for (auto _ : state) {
        // Lowercasing is part of the timed work: "/Folder 7" is looked up as "/folder 7".
        const auto key = Unicode::lowercased(folderPath(random));
        // A statement that has been stepped must be reset before it can be bound again.
        sqlite3_reset(db.plainListing);
        sqlite3_bind_text(db.plainListing, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (stepAll(db.plainListing) != kFilesPerFolder)
            state.SkipWithError("wrong listing");
    }
    state.SetItemsProcessed(state.iterations());
}

// Random look-ups over all 100,000 paths: mostly cache misses at first, hits once the cache is warm.
void StorageStat(benchmark::State& state)
{
    auto& db = database();
    std::mt19937 random(2);
    for (auto _ : state) {
        if (!db.storage->itemAtPath(filePath(random)))
            state.SkipWithError("missing item");
    }
    state.SetItemsProcessed(state.iterations());
}

void PlainSQLiteStat(benchmark::State& state)
{
    auto& db = database();
    // Same seed as StorageStat, so both look up the same files.
    std::mt19937 random(2);
    for (auto _ : state) {
        const auto key = Unicode::lowercased(filePath(random));
        sqlite3_reset(db.plainLookup);
        sqlite3_bind_text(db.plainLookup, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (stepAll(db.plainLookup) != 1)
            state.SkipWithError("missing item");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(StorageListing)->MinTime(1)->UseRealTime();
BENCHMARK(PlainSQLiteListing)->MinTime(1)->UseRealTime();
BENCHMARK(StorageStat)->MinTime(1)->UseRealTime();
BENCHMARK(PlainSQLiteStat)->MinTime(1)->UseRealTime();
// Only the storage runs with 8 threads. The plain benchmarks share one connection and its two
// prepared statements, whose bindings and position threads would overwrite for each other.
BENCHMARK(StorageListing)->Threads(8)->MinTime(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registrations exactly: MinTime(1), UseRealTime and Threads(8) each
    // add their suffix. The last pair sets the 8-thread listing against the single-threaded plain
    // one.
    const int result = runWithRatios(argc, argv,
                                     {{"StorageListing/min_time:1.000/real_time", "PlainSQLiteListing/min_time:1.000/real_time"},
                                      {"StorageStat/min_time:1.000/real_time", "PlainSQLiteStat/min_time:1.000/real_time"},
                                      {"StorageListing/min_time:1.000/real_time/threads:8",
                                       "PlainSQLiteListing/min_time:1.000/real_time"}});
    std::error_code error;
    // Returns the instance the benchmarks used, or builds it now if none of them ran. A file of
    // 50,500,000 bytes would print as 48.2 MiB and 500 bytes per item.
    const auto size = std::filesystem::file_size(database().file, error);
    std::printf("\nMetadata database with %d items: %.1f MiB on disk (%.0f bytes per item)\n",
                kFolders * (kFilesPerFolder + 1), static_cast<double>(size) / (1024.0 * 1024.0),
                static_cast<double>(size) / (kFolders * (kFilesPerFolder + 1)));
    return result;
}
