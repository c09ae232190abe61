// The download wiring over the backend dispatcher: a read of an open cloud file fetches only the
// 65,536-byte chunks that hold the asked range, each through the dispatcher, with its cache folders.
#include "FileSystem/ReadPath/Download/DKDownloadGatewayFactory.h"
#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "tests/FileSystem/Transfers/TransfersTestSupport.h"

using namespace transfers::test;

namespace {

// The fixture puts a 400,000-byte file in the fake cloud, records that file and its folder in a
// fresh metadata database, and builds the read path over both. The test then reads two ranges and
// checks them from three sides: the bytes returned, the Range headers the cloud received, and the
// records in the dispatcher's log.
class DownloadGatewayFactoryTest : public DispatcherFixture {
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the cloud and the dispatcher are used.
        if (HasFatalFailure())
            return;
        m_content.resize(400'000);
        // i * 13 modulo 26 alternates between 0 and 13, and the chunk index shifts the pair: chunk
        // 0 holds "anan...", chunk 1 "bobo..." and chunk 4 "erer...". Bytes taken from a
        // neighbouring chunk therefore fail the comparison.
        for (size_t i = 0; i < m_content.size(); ++i)
            m_content[i] = static_cast<char>('a' + (i * 13 + i / 65536) % 26);
        writeCloudFile("Docs/big.bin", m_content);
        m_cloud->rescan();
        std::filesystem::create_directories(m_dir / "data");
        auto database = m_dir / "data" / SQLitePureMetadataStorage::kDatabaseFileName;
        auto storage = SQLitePureMetadataStorage::create(database);
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        // The migrator gets its own connection to the same database file and has to finish before
        // the first insertItem.
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(database.string())));
        ASSERT_TRUE(migrator.run());
        ASSERT_TRUE(m_storage->insertItem(FileSystemItem("/Docs", std::nullopt, "F", "0", FileSystemItemType::folder, ""), true));
        FileSystemItem item("/Docs/big.bin", std::nullopt, "E1", "F", FileSystemItemType::file, "owner");
        item.setSize(m_content.size());
        item.setModificationDate(1'700'000'000.0);
        ASSERT_TRUE(m_storage->insertItem(item, true));
        auto readPath = DKDownloadGatewayFactory::downloadGateway(m_dispatcher, *m_storage, m_downloaded, m_dir / "cache",
                                                                  m_logger, [](const std::string&) { return false; });
        ASSERT_TRUE(readPath) << readPath.error().message;
        m_readPath = std::move(*readPath);
    }
    void TearDown() override
    {
        // The read path was built from the storage and the dispatcher, so it is released before
        // either of them.
        m_readPath = {};
        m_storage.reset();
        DispatcherFixture::TearDown();
    }

    std::string m_content;
    std::unique_ptr<SQLitePureMetadataStorage> m_storage;
    InMemoryDownloadedFilesDataProvider m_downloaded;
    ReadPath m_readPath;
};

}  // namespace

TEST_F(DownloadGatewayFactoryTest, AReadFetchesOnlyTheChunksOfTheAskedRange)
{
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "cache" / ".ChunkCache"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "cache" / ".DownloadCache"));
    m_cloud->clearRequests();
    download::Attributes attributes(static_cast<std::int64_t>(m_content.size()), {});
    // 70,000 / 65,536 gives chunk 1, and the range ends at 70,999, well before that chunk's last
    // byte 131,071, so one request is enough.
    auto bytes = m_readPath.readManager->randomOffsetRead("/Docs/big.bin", 70'000, 1'000, "E1", attributes);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(*bytes, m_content.substr(70'000, 1'000));
    // 300,000 lies in chunk 4, which starts at 4 * 65,536 = 262,144.
    auto second = m_readPath.readManager->randomOffsetRead("/Docs/big.bin", 300'000, 10, "E1", attributes);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(*second, m_content.substr(300'000, 10));

    std::vector<std::string> ranges;
    // A request without a Range header is listed as "whole", so a full download would fail the
    // comparison.
    for (const auto& request : requestsTo("/api/v1/fs-content/Docs/big.bin"))
        ranges.push_back(request.header("Range").value_or("whole"));
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=65536-131071", "bytes=262144-327679"}));

    m_logger->flush();
    size_t dispatched = 0;
    for (const auto& record : m_log->records())
        if (record.message == "Performing request" && record.params.value("endpoint", "") == "/api/v1/fs-content/Docs/big.bin")
            ++dispatched;
    EXPECT_EQ(dispatched, 2u);
    EXPECT_NE(m_log->text().find("Mounting drive: setting up download framework."), std::string::npos);
}
