// Reads of cloud files against the fake cloud: ranges fetched on demand while the full download becomes
// the cache copy, a later run resuming from the chunks already stored, a copy that is in use left alone,
// and a file the cloud lost leaving the metadata database.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Cache/ReadPathBuilder.h"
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
        auto path = ReadPathBuilder::build(m_cachePath, m_backend, *m_storage, m_downloaded,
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
    OVDownloadedFilesDataProvider m_downloaded;
    std::atomic<bool> m_inUse{false};
    ReadPath m_readPath;
};

}  // namespace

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

TEST_F(ReadPathTest, AFileTheCloudLostLeavesTheDatabase)
{
    std::filesystem::remove(m_dir / "root/Docs/big.bin");
    m_cloud->rescan();
    auto bytes = m_readPath.readManager->readFileAtPath("/Docs/big.bin", *m_item, 0, 10);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().code, 404);
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/big.bin"));
    EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Docs" / "big.bin"));
}
