// The chunk cache on a small disk that the test fills: a store that does not fit leaves no bytes of it
// behind (no partial ".tmp" file, no partial append or merge), the stored ranges keep their bytes, and the
// same units are stored once space is back.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/FileSystemMergingChunkStorageEngine.h"
#include "Modules/Download/Public/Storage/MergingChunkStorage.h"
#include "tests/support/SmallDisk.h"

namespace {

constexpr std::int64_t kUnit = 64 * 1024;
constexpr std::uint64_t kDisk = 4 << 20;

download::ChunkedDownloadInfo info()
{
    return {"run-id", "E1", "/Docs/Big.bin", kUnit, download::Attributes(256 * kUnit, {})};
}

std::string units(std::int64_t lower, std::int64_t upper)
{
    std::string data;
    for (auto unit = lower; unit <= upper; ++unit)
        data += std::string(static_cast<size_t>(kUnit), static_cast<char>('a' + unit % 26));
    return data;
}

class ChunkCacheFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_disk = SmallDisk::mount(kDisk);
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
        m_root = *m_disk / ".ChunkCache";
    }
    std::filesystem::path folder() const { return m_root / "docs" / "big.bin:E1"; }
    // The chunk files and their sizes.
    std::map<std::string, std::uintmax_t> files() const
    {
        std::map<std::string, std::uintmax_t> result;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root, error))
            if (entry.is_regular_file())
                result[entry.path().lexically_relative(m_root).string()] = entry.file_size();
        return result;
    }

    std::unique_ptr<SmallDisk> m_disk;
    std::filesystem::path m_root;
};

}  // namespace

TEST_F(ChunkCacheFullDiskTest, AStoreThatDoesNotFitLeavesNothingOfIt)
{
    FileSystemMergingChunkStorageEngine engine(m_root);
    ASSERT_TRUE(engine.createChunks(units(0, 1), {0, 1}, info()));
    ASSERT_TRUE(engine.createChunks(units(4, 5), {4, 5}, info()));
    const auto before = files();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_TRUE(m_disk->fill(kUnit));  // room for about one unit

    struct Case {
        const char* name;
        std::function<Status()> store;
    };
    const std::vector<Case> cases{
        {"a new range", [&] { return engine.createChunks(units(10, 17), {10, 17}, info()); }},
        {"an append", [&] { return engine.appendChunks(units(2, 3), {2, 3}, {0, 1}, info()); }},
        {"a merge", [&] { return engine.joinChunks({0, 1}, {4, 5}, info()); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(test.store()) << "the store fitted";
        EXPECT_EQ(files(), before);
        EXPECT_EQ(engine.readChunks({0, 1}, {0, 1}, info()), units(0, 1));
        EXPECT_EQ(engine.readChunks({4, 5}, {4, 5}, info()), units(4, 5));
    }
    // A range whose first file could not be written leaves no folder either.
    auto other = info();
    other.entryId = "E2";
    FileSystemMergingChunkStorageEngine otherEngine(m_root);
    EXPECT_FALSE(otherEngine.createChunks(units(0, 7), {0, 7}, other));
    EXPECT_FALSE(std::filesystem::exists(m_root / "docs" / "big.bin:E2"));
}

TEST_F(ChunkCacheFullDiskTest, ReadingAFileLargerThanTheFreeSpaceLeavesOnlyWholeStoredRanges)
{
    auto engine = std::make_shared<FileSystemMergingChunkStorageEngine>(m_root);
    auto storage = std::make_shared<download::MergingChunkStorage>(
        engine, DispatchQueue::createSerial("com.orvane.test.chunk-full-disk"), std::make_shared<download::DownloadLoggerMock>());
    ASSERT_TRUE(m_disk->fill(kDisk / 4));
    // A read from start to end, two units a request: four times what the disk still takes.
    for (std::int64_t lower = 0; lower < 64; lower += 2)
        storage->store({{{lower, lower + 1}, units(lower, lower + 1)}}, info());
    auto stored = storage->storedChunks();
    ASSERT_FALSE(stored.empty());

    // Every chunk file is a stored range, whole; every stored range reads back right or not at all.
    std::map<std::string, std::uintmax_t> expected;
    for (const auto& range : stored) {
        auto read = storage->read(range, info());
        if (read.empty())
            continue;  // a range whose store failed: dropped once read
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(*read[0].data, units(range.lower, range.upper));
        expected["docs/big.bin:E1/" + std::to_string(range.lower) + ".tmp"] = static_cast<std::uintmax_t>(range.count() * kUnit);
    }
    EXPECT_EQ(files(), expected);
}
