// A drive's cache cleaned at a stop while a part of its files still waits for upload, and cleaned of its
// orphans at the next start: afterwards every file the metadata storage lists reads whole through the
// read path (real SQLite storage, the real download engine and cache storage, the fake cloud on
// 127.0.0.1), every folder's stored items are still there and its listing still names every file, and a
// waiting file keeps its local bytes.
#include <map>
#include <set>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/Lifecycle/DriveCacheCleaner.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"
#include "FileSystem/ReadPath/Download/OVDownloadGatewayBuilder.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"

namespace fs = std::filesystem;

namespace {

// The folders of an unpacked tree, as in the user's case (tree/aN/bM), with their files.
const std::vector<std::string> kFolders = {"/", "/unz", "/unz/tree", "/unz/tree/a1", "/unz/tree/a1/b1", "/unz/tree/a4",
                                           "/unz/tree/a4/b1", "/unz/tree/a4/b2"};
// The files still waiting for upload at the stop: one made on the drive (the cloud has none of it) and
// one of the cloud's files written again; their local bytes are the newer ones.
const std::map<std::string, std::string> kWaiting = {
    {"/unz/tree/a4/b1/new.txt", "made on the drive, not uploaded yet"},
    {"/unz/tree/a4/b2/file2.dat", "written again on the drive, not uploaded yet"},
};

// Distinct bytes for each file, 100 to 6600 of them.
std::string contentFor(const std::string& path, std::size_t index)
{
    std::string data;
    const std::size_t size = 100 + (index * 1537) % 6500;
    while (data.size() < size)
        data += path + ":" + std::to_string(data.size()) + ";";
    data.resize(size);
    return data;
}

class CacheCleaningReadsTest : public ListingProviderFixture {
protected:
    void SetUp() override
    {
        ListingProviderFixture::SetUp();
        if (HasFatalFailure())
            return;
        std::size_t index = 0;
        for (const auto& folder : kFolders) {
            fs::create_directories(m_dir / "root" / folder.substr(1));
            if (folder.find("/b") == std::string::npos)
                continue;
            for (int file = 1; file <= 4; ++file) {
                const auto path = folder + "/file" + std::to_string(file) + ".dat";
                m_cloudFiles[path] = contentFor(path, index++);
                writeCloudFile(path.substr(1), m_cloudFiles[path]);
            }
        }
        m_cloud->rescan();
        m_paths = {m_dir / ".Cache", m_dir / ".TempCache", "Drive"};
    }
    void TearDown() override
    {
        m_manager.reset();
        m_readPath = {};
        ListingProviderFixture::TearDown();
    }
    // One run of the daemon's read path over the cache folder and the download records it is given.
    void startReadPath(InMemoryDownloadedFilesDataProvider& records)
    {
        m_manager.reset();
        m_readPath = {};
        auto readPath = OVDownloadGatewayBuilder::downloadGateway(
            DownloadChunkSizeSpecifier::kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(), m_paths.cacheFolder,
            m_backend, *m_storage, records, [](const std::string&) { return false; });
        ASSERT_TRUE(readPath) << readPath.error().message;
        m_readPath = std::move(*readPath);
        m_manager = std::make_unique<OrvaneFSManager>(*m_api, *m_storage, records, m_readPath.readManager,
                                                      m_paths.cacheFolder);
    }
    // Reads the whole file as the volume does (a file waiting for upload from its local copy), and waits
    // until the full download the read started, if any, has ended.
    Expected<std::string> readWhole(const std::string& path, std::size_t size, bool waiting)
    {
        auto bytes = m_manager->downloadFile(path, 0, static_cast<std::int64_t>(size) + 100, false, waiting);
        EXPECT_TRUE(m_manager->waitForWholeFileDownloads(path)) << path;
        return bytes;
    }
    // What the storage holds of each folder: its items' names.
    std::map<std::string, std::set<std::string>> storedNames()
    {
        std::map<std::string, std::set<std::string>> names;
        for (const auto& folder : kFolders) {
            auto items = m_storage->contentsOfDirectoryAtPath(folder);
            EXPECT_TRUE(items) << folder << ": " << items.error().message;
            if (items)
                for (const auto& item : *items)
                    names[folder].insert(item.name());
        }
        return names;
    }
    // The files the cloud holds in the folder, by name.
    std::set<std::string> cloudNames(const std::string& folder) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "root" / folder.substr(1)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // What the cleaning before a mount keeps: the recorded uploads and the stored file items, as the
    // daemon gives them.
    DriveCacheCleaner::Keep keepBeforeTheMount()
    {
        std::vector<std::string> uploads;
        for (const auto& [path, bytes] : kWaiting)
            uploads.push_back(path);
        return {uploads, DriveCacheCleaner::storedFileEntryIds(*m_storage)};
    }

    std::map<std::string, std::string> m_cloudFiles;  // by cloud path
    DriveCacheCleaner::Paths m_paths;
    ReadPath m_readPath;
    std::unique_ptr<OrvaneFSManager> m_manager;
};

}  // namespace

// The first run lists the tree, reads every file whole (cache copies with their download records) and
// leaves two files waiting for upload; it stops (the cache is cleaned but for the waiting files), and the
// next start cleans the cache of its orphans before it lists and reads again. The next run is a new
// process (no download records, no listing remembered: every folder is listed again), or the same one
// going on (the records of the copies the cleaning took, the folders' ETags: the cloud answers 304 and
// the storage gives the listings).
TEST_F(CacheCleaningReadsTest, EveryStoredFileReadsWholeAfterTheCacheWasCleanedWithAPartWaiting)
{
    for (const bool theProcessGoesOn : {false, true}) {
        SCOPED_TRACE(theProcessGoesOn ? "the same process goes on" : "a new process");
        if (theProcessGoesOn) {
            TearDown();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        InMemoryDownloadedFilesDataProvider firstRecords;
        startReadPath(firstRecords);
        ASSERT_FALSE(HasFatalFailure());
        for (const auto& folder : kFolders) {
            std::optional<Error> error;
            ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath(folder, error)) << folder;
            ASSERT_FALSE(error) << folder << ": " << error->message;
        }
        for (const auto& [path, bytes] : m_cloudFiles) {
            auto read = readWhole(path, bytes.size(), false);
            ASSERT_TRUE(read) << path << ": " << read.error().message;
            ASSERT_EQ(*read, bytes) << path;
            ASSERT_TRUE(firstRecords.downloadedFileAtPath(path)) << path << " is not recorded as downloaded";
        }
        for (const auto& [path, bytes] : kWaiting) {
            ASSERT_TRUE(CachePaths::writeFile(m_paths.cacheFolder, m_paths.cacheFolder / path.substr(1), bytes));
            firstRecords.removeDownloadedFileWithPath(path);  // a write makes the copy no downloaded version
        }
        const auto storedBefore = storedNames();

        // The stop: the cache keeps the waiting files only.
        std::vector<std::string> waiting;
        for (const auto& [path, bytes] : kWaiting)
            waiting.push_back(path.substr(1));
        DriveCacheCleaner::cleanCache(m_paths, waiting, [this] { fs::remove_all(m_paths.tempCacheFolder); });
        m_manager.reset();
        m_readPath = {};
        ASSERT_FALSE(fs::exists(m_paths.cacheFolder / "unz/tree/a1/b1/file1.dat")) << "the cleaning kept a downloaded copy";

        // The next start: the orphans go before the mount, then the listings and reads of the next run.
        DriveCacheCleaner::removeOrphans(m_paths, keepBeforeTheMount());
        InMemoryDownloadedFilesDataProvider newRecords;
        startReadPath(theProcessGoesOn ? firstRecords : newRecords);
        ASSERT_FALSE(HasFatalFailure());
        if (!theProcessGoesOn)
            m_provider = std::make_unique<DKListingDataProvider>(DKListingDataProvider::Dependencies{
                .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .now = [this] { return m_now; }});
        else
            m_now += std::chrono::seconds(60);  // the listings in memory have expired; their ETags stay
        m_cloud->clearRequests();

        EXPECT_EQ(storedNames(), storedBefore) << "a folder's stored items changed with the cleaning";
        for (const auto& folder : kFolders) {
            SCOPED_TRACE(folder);
            std::optional<Error> error;
            auto listing = m_provider->contentsOfDirectoryAtPath(folder, error);
            ASSERT_TRUE(listing);
            EXPECT_FALSE(error);
            auto names = listing->names();
            EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), cloudNames(folder));
        }
        // Each folder was asked of the cloud; the same process asked with the ETag it remembers, and the
        // cloud's 304 left the listing to the storage.
        for (const auto& folder : kFolders) {
            auto requests = listingRequests(folder);
            ASSERT_EQ(requests.size(), 1u) << folder;
            EXPECT_EQ(requests[0].header("If-None-Match").has_value(), theProcessGoesOn) << folder;
        }

        // Every file the storage lists reads whole, twice (the second time from the copy fetched again);
        // a waiting file reads its local bytes and keeps them.
        for (const auto& folder : kFolders) {
            auto items = m_storage->contentsOfDirectoryAtPath(folder);
            ASSERT_TRUE(items) << folder;
            for (const auto& item : *items) {
                if (item.type() != FileSystemItemType::file)
                    continue;
                const auto path = folder + "/" + item.name();
                SCOPED_TRACE(path);
                const auto waited = kWaiting.find(path);
                const auto& expected = waited != kWaiting.end() ? waited->second : m_cloudFiles.at(path);
                for (int read = 0; read < 2; ++read) {
                    auto bytes = readWhole(path, expected.size(), waited != kWaiting.end());
                    ASSERT_TRUE(bytes) << "read " << read << ": " << bytes.error().message;
                    EXPECT_TRUE(*bytes == expected) << "read " << read << " gave " << bytes->size() << " of "
                                                    << expected.size() << " bytes";
                }
            }
        }
        for (const auto& [path, bytes] : kWaiting) {
            auto local = OrvaneFileReadManager::readFromFile(m_paths.cacheFolder / path.substr(1), 0, 100'000);
            ASSERT_TRUE(local) << path << ": " << local.error().message;
            EXPECT_EQ(*local, bytes) << path;
            auto read = readWhole(path, bytes.size(), true);
            ASSERT_TRUE(read) << path << ": " << read.error().message;
            EXPECT_EQ(*read, bytes) << path;
        }
        m_manager.reset();
        m_readPath = {};
    }
}
