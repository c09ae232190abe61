// Reads of cloud files against the fake cloud: ranges fetched on demand while the full download becomes
// the cache copy, a read that meets the download's hand-over to the cache, a later run resuming from the
// chunks already stored, a copy that is in use left alone, a file the metadata database has no record of,
// and a file the cloud lost leaving the metadata database.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Download/ChunkedDownloader.h"
#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"
#include "FileSystem/ReadPath/Download/FilesDownloader.h"
#include "FileSystem/ReadPath/Download/OVDownloadGatewayBuilder.h"
#include "tests/support/WaitFor.h"

namespace {

constexpr auto kWait = std::chrono::seconds(20);

std::string pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>('A' + (i * 7 + i / 65536) % 26);
    return data;
}

class ReadPathTest : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_content = pattern(300'000);
        writeCloudFile("Docs/big.bin", m_content);
        m_cloud->rescan();
        m_cachePath = m_dir / ".Cache";
        ASSERT_TRUE(m_storage->insertItem(FileSystemItem("/Docs", std::nullopt, "F", "0", FileSystemItemType::folder, ""), true));
        FileSystemItem item("/Docs/big.bin", std::nullopt, "E1", "F", FileSystemItemType::file, "owner");
        item.setSize(m_content.size());
        item.setModificationDate(1'700'000'000.0);
        ASSERT_TRUE(m_storage->insertItem(item, true));
        m_item = std::make_unique<FileSystemItem>(item);
        build();
    }
    void TearDown() override
    {
        m_readPath = {};
        CloudFixture::TearDown();
    }
    void build()
    {
        m_readPath = {};
        auto path = OVDownloadGatewayBuilder::downloadGateway(DownloadChunkSizeSpecifier::kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(), m_cachePath, m_backend, *m_storage, m_downloaded,
                                           [this](const std::string&) { return m_inUse.load(); });
        ASSERT_TRUE(path) << path.error().message;
        m_readPath = std::move(*path);
    }
    std::vector<std::string> ranges()
    {
        std::vector<std::string> result;
        for (const auto& request : m_cloud->requests())
            if (request.path == "/api/v1/fs-content/Docs/big.bin")
                result.push_back(request.header("Range").value_or("whole"));
        return result;
    }
    // The shared poller with this file's longer time-out.
    static bool waitFor(const std::function<bool()>& predicate) { return ::waitFor(predicate, kWait); }

    std::string m_content;
    std::filesystem::path m_cachePath;
    std::unique_ptr<FileSystemItem> m_item;
    InMemoryDownloadedFilesDataProvider m_downloaded;
    std::atomic<bool> m_inUse{false};
    ReadPath m_readPath;
};

// The store of whole-file downloads with its hand-over to the cache held open: its first read of a running
// download lets the download finish (`finish`) and waits until the store has made the download the cache
// copy before it reads, as a read that follows the download and reaches the store just after its last
// bytes does. Whether the read met that moment is told after.
class HandOverBeforeTheFirstRead final : public download::DownloadedFilesStorage {
public:
    HandOverBeforeTheFirstRead(std::shared_ptr<FileSystemDownloadedFilesStorage> inner, std::function<void()> finish)
        : m_inner(std::move(inner)), m_finish(std::move(finish))
    {
    }
    Status prepareStorage(const download::DownloadInfo& info) override { return m_inner->prepareStorage(info); }
    Status save(const std::string& data, const download::DownloadInfo& info) override { return m_inner->save(data, info); }
    Status updateStorage(const download::DownloadInfo& info) override
    {
        auto result = m_inner->updateStorage(info);
        {
            std::lock_guard lock(m_mutex);
            m_handedOver = true;
        }
        m_changed.notify_all();
        return result;
    }
    std::optional<std::string> readData(const download::DownloadInfo& info, std::int64_t offset, std::int64_t size) override
    {
        if (!m_armed.exchange(false))
            return m_inner->readData(info, offset, size);
        m_finish();
        {
            std::unique_lock lock(m_mutex);
            m_readAfterHandOver = m_changed.wait_for(lock, kWait, [&] { return m_handedOver; });
        }
        return m_inner->readData(info, offset, size);
    }
    bool readAfterHandOver()
    {
        std::lock_guard lock(m_mutex);
        return m_readAfterHandOver;
    }

private:
    const std::shared_ptr<FileSystemDownloadedFilesStorage> m_inner;
    const std::function<void()> m_finish;
    std::atomic<bool> m_armed{true};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_handedOver = false;         // guarded by m_mutex
    bool m_readAfterHandOver = false;  // guarded by m_mutex
};

}  // namespace

// A sequential reader's read that follows the full download and reaches its file just as the download
// becomes the cache copy (the engine has let go of the file, the download has not reported its end yet)
// waits for that end and reads the copy: the service is not asked for the range again.
TEST_F(ReadPathTest, AReadMeetingTheHandOverToTheCacheReadsTheCopy)
{
    // The download stops part way (at 200,000 bytes) until the read lets it finish.
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs-content/Docs/big.bin", .times = 1, .holdAfterBytes = 200'000});
    auto files = std::make_shared<FileSystemDownloadedFilesStorage>(m_cachePath, m_cachePath / ".DownloadCache", *m_storage,
                                                                     nullptr);
    ASSERT_TRUE(CachePaths::ensureFolder(m_cachePath, m_cachePath / ".DownloadCache"));
    // The read may come while the service still sends the bytes before the stop: the download is let go
    // once it is held, or it would be held after the release, for good.
    auto store = std::make_shared<HandOverBeforeTheFirstRead>(files, [this] {
        EXPECT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << "the download did not stop part way";
        m_cloud->releaseHeldRequests();
    });
    auto gateway = std::make_shared<download::DownloadGateway>(
        DownloadChunkSizeSpecifier::kChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(),
        [](const download::ChunkedDownloadInfo&) { return std::make_shared<download::NoChunkStorage>(); },
        std::make_shared<ChunkedDownloader>(m_backend), store, nullptr, std::make_shared<FilesDownloader>(m_backend),
        std::make_shared<download::DownloadLoggerMock>());
    auto manager = std::make_shared<OrvaneFileReadManager>(
        gateway, *m_storage, m_downloaded, [files](const std::string& cloudPath) -> std::optional<std::filesystem::path> {
            if (auto copy = files->cachePathFor(cloudPath))
                return *copy;
            return std::nullopt;
        });
    m_cloud->clearRequests();

    auto bytes = manager->readFileAtPath("/Docs/big.bin", *m_item, 100'000, 1'000);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(*bytes, m_content.substr(100'000, 1'000));
    EXPECT_TRUE(store->readAfterHandOver()) << "the read did not meet the hand-over";
    EXPECT_EQ(ranges(), std::vector<std::string>{"whole"});
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath("/Docs/big.bin").has_value(); }));
    EXPECT_EQ(*OrvaneFileReadManager::readFromFile(m_cachePath / "Docs" / "big.bin", 0, 400'000), m_content);
}

TEST_F(ReadPathTest, ARangeArrivesAtOnceAndTheFullDownloadBecomesTheCacheCopy)
{
    auto bytes = m_readPath.readManager->readFileAtPath("/Docs/big.bin", *m_item, 70'000, 1'000);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(*bytes, m_content.substr(70'000, 1'000));
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath("/docs/BIG.bin").has_value(); }));
    EXPECT_EQ(m_downloaded.downloadedFileAtPath("/Docs/big.bin")->entryId, "E1");
    auto copy = m_cachePath / "Docs" / "big.bin";
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(copy); }));
    EXPECT_EQ(*OrvaneFileReadManager::readFromFile(copy, 0, 400'000), m_content);
    struct stat status {};
    ASSERT_EQ(::stat(copy.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_mtime, 1'700'000'000);
    EXPECT_EQ(*OrvaneFileReadManager::readFromFile(copy, 299'990, 100), m_content.substr(299'990));
    EXPECT_EQ(*OrvaneFileReadManager::readFromFile(copy, 500'000, 100), "");
}

TEST_F(ReadPathTest, ALaterRunFetchesOnlyTheChunksItDoesNotHave)
{
    auto attributes = OrvaneFileReadManager::attributesFor(*m_item);
    auto first = m_readPath.readManager->randomOffsetRead("/Docs/big.bin", 0, 100'000, "E1", attributes);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, m_content.substr(0, 100'000));
    EXPECT_EQ(ranges(), std::vector<std::string>{"bytes=0-131071"});

    // The process ends before the rest arrives; the next run starts over the same cache folder.
    ASSERT_TRUE(waitFor([&] {
        return std::filesystem::exists(m_cachePath / ".ChunkCache" / "docs" / "big.bin:E1" / "0.tmp") &&
               std::filesystem::file_size(m_cachePath / ".ChunkCache" / "docs" / "big.bin:E1" / "0.tmp") == 131072;
    }));
    build();
    m_cloud->clearRequests();
    auto second = m_readPath.readManager->randomOffsetRead("/Docs/big.bin", 0, 250'000, "E1", attributes);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(*second, m_content.substr(0, 250'000));
    EXPECT_EQ(ranges(), std::vector<std::string>{"bytes=131072-262143"});
}

// Highest resident memory of the process so far, in bytes.
static std::int64_t peakMemory()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

// An earlier run left the chunks of a 2 GiB download (a sparse file: no real 2 GiB on disk). The next
// run takes them over by their ranges: reads anywhere in them are answered without the network, memory
// stays far below the run's size, and the chunk file is not written again.
TEST_F(ReadPathTest, ResumingALargeDownloadAdoptsItsStoredChunksWithoutCopyingThem)
{
    constexpr std::int64_t kSize = std::int64_t{2} << 30;
    FileSystemItem item("/Docs/huge.bin", std::nullopt, "E9", "F", FileSystemItemType::file, "owner");
    item.setSize(kSize);
    item.setModificationDate(1'700'000'000.0);
    const auto folder = m_cachePath / ".ChunkCache" / "docs" / "huge.bin:E9";
    std::filesystem::create_directories(folder);
    const auto stored = folder / "0.tmp";
    {
        int fd = ::open(stored.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, kSize - 4), 4);
        ::close(fd);
    }
    struct stat before {};
    ASSERT_EQ(::stat(stored.c_str(), &before), 0);
    build();
    m_cloud->clearRequests();
    const auto memoryBefore = peakMemory();

    auto attributes = OrvaneFileReadManager::attributesFor(item);
    auto head = m_readPath.readManager->randomOffsetRead("/Docs/huge.bin", 0, 4, "E9", attributes);
    ASSERT_TRUE(head) << head.error().message;
    EXPECT_EQ(*head, "head");
    auto tail = m_readPath.readManager->randomOffsetRead("/Docs/huge.bin", kSize - 4, 4, "E9", attributes);
    ASSERT_TRUE(tail) << tail.error().message;
    EXPECT_EQ(*tail, "tail");
    auto middle = m_readPath.readManager->randomOffsetRead("/Docs/huge.bin", kSize / 2, 8, "E9", attributes);
    ASSERT_TRUE(middle) << middle.error().message;
    EXPECT_EQ(*middle, std::string(8, '\0'));

    EXPECT_TRUE(m_cloud->requestsTo("/api/v1/fs-content/Docs/huge.bin").empty());
    EXPECT_LT(peakMemory() - memoryBefore, std::int64_t{256} << 20);
    struct stat after {};
    ASSERT_EQ(::stat(stored.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, kSize);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_LE(after.st_blocks, before.st_blocks) << "the stored run was written again";
}

TEST_F(ReadPathTest, ACacheCopyInUseIsNeverReplaced)
{
    ASSERT_TRUE(CachePaths::ensureFolder(m_cachePath, m_cachePath / "Docs"));
    ASSERT_TRUE(CachePaths::writeFile(m_cachePath, m_cachePath / "Docs" / "big.bin", "local edits"));
    m_inUse = true;
    ASSERT_TRUE(m_readPath.readManager->readFileAtPath("/Docs/big.bin", *m_item, 0, 10));
    ASSERT_TRUE(waitFor([&] { return !m_readPath.readManager->isFileBeingDownload("/Docs/big.bin"); }));
    EXPECT_FALSE(m_downloaded.downloadedFileAtPath("/Docs/big.bin"));
    EXPECT_EQ(*OrvaneFileReadManager::readFromFile(m_cachePath / "Docs" / "big.bin", 0, 100), "local edits");
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(m_cachePath / ".DownloadCache" / "docs", error) || error);
}

// A folder listed on a full disk stores no rows: its files are known to its listing only, and their reads
// come with the listed item. The full download such a read starts must not leave the version recorded as
// downloaded without its copy, or every later read goes to the missing copy and fails, room or not.
TEST_F(ReadPathTest, AFileWithoutAStoredRecordReadsWholeAgainAfterItsDownloadEnded)
{
    ASSERT_TRUE(m_storage->deleteItemAtPath("/Docs/big.bin"));
    auto first = m_readPath.readManager->readFileAtPath("/Docs/big.bin", *m_item, 70'000, 1'000);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, m_content.substr(70'000, 1'000));
    ASSERT_TRUE(m_readPath.readManager->waitForFullDownloadsOfPath("/Docs/big.bin", std::chrono::milliseconds(kWait)));

    const auto copy = m_cachePath / "Docs" / "big.bin";
    if (m_downloaded.downloadedFileAtPath("/Docs/big.bin")) {
        EXPECT_TRUE(std::filesystem::exists(copy)) << "the version is recorded as downloaded without its copy";
    }
    for (int read = 0; read < 2; ++read) {
        auto again = m_readPath.readManager->readFileAtPath("/Docs/big.bin", *m_item, 0, 400'000);
        ASSERT_TRUE(again) << "read " << read << ": " << again.error().message;
        EXPECT_TRUE(*again == m_content) << "read " << read << " gave " << again->size() << " bytes";
        ASSERT_TRUE(m_readPath.readManager->waitForFullDownloadsOfPath("/Docs/big.bin", std::chrono::milliseconds(kWait)));
    }
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(m_cachePath / ".DownloadCache" / "docs", error) || error) << "a download was left behind";
}

TEST_F(ReadPathTest, AFileTheCloudLostLeavesTheDatabase)
{
    std::filesystem::remove(m_dir / "root/Docs/big.bin");
    m_cloud->rescan();
    auto bytes = m_readPath.readManager->readFileAtPath("/Docs/big.bin", *m_item, 0, 10);
    ASSERT_FALSE(bytes) << *bytes;
    EXPECT_EQ(bytes.error().code, 404);
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/big.bin"));
    EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Docs" / "big.bin"));
}
