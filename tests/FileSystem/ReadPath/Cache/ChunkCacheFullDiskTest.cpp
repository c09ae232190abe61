// The chunk cache on a small disk that the test fills: a store that does not fit leaves no bytes of it
// behind (no partial ".tmp" file, no partial append or merge), the stored ranges keep their bytes, and the
// same units are stored once space is back. With the cache's space keeper, a store that finds the disk
// full first drops the chunks of files no open holds, least recently used first, and the chunks of an open
// file that filled the disk go at its last release.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/ChunkCacheSpace.h"
#include "FileSystem/ReadPath/Cache/FileHandleProvider.h"
#include "FileSystem/ReadPath/Cache/FileSystemMergingChunkStorageEngine.h"
#include "Modules/Download/Public/Storage/MergingChunkStorage.h"
#include "tests/support/SmallDisk.h"

namespace {

constexpr std::int64_t kUnit = 64 * 1024;
constexpr std::uint64_t kDisk = 4 << 20;

download::ChunkedDownloadInfo info(const std::string& path = "/Docs/Big.bin")
{
    return {"run-id", "E1", path, kUnit, download::Attributes(256 * kUnit, {})};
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

namespace {

// Files of the chunk cache with their engines and one space keeper over the register of opens.
class ChunkCacheSpaceTest : public ChunkCacheFullDiskTest {
protected:
    void SetUp() override
    {
        ChunkCacheFullDiskTest::SetUp();
        if (IsSkipped())
            return;
        m_space = std::make_shared<ChunkCacheSpace>(
            m_root, [this](const std::string& path) { return m_opens->isFileOpenedWithPath(path); });
        m_space->setForget([this](const std::string& path, const std::string&) { m_forgotten.push_back(path); });
        m_opens->setLastReleaseObserver([this](const std::string& path) { m_space->released(path); });
    }
    FileSystemMergingChunkStorageEngine& engine(const std::string& name)
    {
        auto& made = m_engines[name];
        if (!made)
            made = std::make_unique<FileSystemMergingChunkStorageEngine>(m_root, m_space);
        return *made;
    }
    bool holdsChunks(const std::string& name) const
    {
        return std::filesystem::exists(m_root / "docs" / (name + ":E1"));
    }

    std::shared_ptr<FileHandleProvider> m_opens = std::make_shared<FileHandleProvider>(FileHandleProvider::make());
    std::shared_ptr<ChunkCacheSpace> m_space;
    std::map<std::string, std::unique_ptr<FileSystemMergingChunkStorageEngine>> m_engines;
    std::vector<std::string> m_forgotten;
};

}  // namespace

TEST_F(ChunkCacheSpaceTest, AFullDiskDropsTheLeastRecentlyUsedChunksThatNoOpenHolds)
{
    // 512 KiB each: the open file's first, then two others, the older of which is read again.
    m_opens->addFileHandleWithPath("/Docs/open.bin", "h1", "reader", false, "E1");
    for (const char* name : {"open.bin", "old.bin", "newer.bin"})
        ASSERT_TRUE(engine(name).createChunks(units(0, 7), {0, 7}, info(std::string("/Docs/") + name))) << name;
    ASSERT_EQ(engine("old.bin").readChunks({0, 7}, {0, 7}, info("/Docs/old.bin")), units(0, 7));
    ASSERT_TRUE(m_disk->fill(4 * kUnit));

    // A store of 768 KiB needs one more file's room: the least recently used unheld one goes.
    EXPECT_TRUE(engine("read.bin").createChunks(units(0, 11), {0, 11}, info("/Docs/read.bin")));
    EXPECT_EQ(engine("read.bin").readChunks({0, 11}, {0, 11}, info("/Docs/read.bin")), units(0, 11));
    EXPECT_FALSE(holdsChunks("newer.bin"));
    EXPECT_TRUE(holdsChunks("old.bin"));
    EXPECT_TRUE(holdsChunks("open.bin"));
    EXPECT_EQ(m_forgotten, std::vector<std::string>{"/Docs/newer.bin"});
    // What went is read as missing (fetched again), never as other bytes.
    EXPECT_EQ(engine("newer.bin").readChunks({0, 7}, {0, 7}, info("/Docs/newer.bin")), std::nullopt);

    // A store larger than all that may go takes every unheld file and still fails; the open file keeps
    // its chunks, and so does the one being stored while it is open.
    m_opens->addFileHandleWithPath("/Docs/huge.bin", "h2", "reader", false, "E1");
    ASSERT_TRUE(engine("huge.bin").createChunks(units(20, 20), {20, 20}, info("/Docs/huge.bin")));
    EXPECT_FALSE(engine("huge.bin").createChunks(units(0, 31), {0, 31}, info("/Docs/huge.bin")));
    EXPECT_TRUE(holdsChunks("open.bin"));
    EXPECT_TRUE(holdsChunks("huge.bin"));
    EXPECT_FALSE(holdsChunks("old.bin"));
    EXPECT_FALSE(holdsChunks("read.bin"));
    EXPECT_EQ(engine("open.bin").readChunks({0, 7}, {0, 7}, info("/Docs/open.bin")), units(0, 7));
}

TEST_F(ChunkCacheSpaceTest, TheChunksOfAFileThatFilledTheDiskGoWhenNoOpenHoldsItAnyMore)
{
    struct Case {
        const char* name;
        bool openWhileStoring;
    };
    for (const auto& test : {Case{"an open file, at its last release", true}, Case{"a file no open holds, at once", false}}) {
        SCOPED_TRACE(test.name);
        const auto path = std::string("/Docs/") + (test.openWhileStoring ? "open.bin" : "closed.bin");
        FileSystemMergingChunkStorageEngine reader(m_root, m_space);
        if (test.openWhileStoring)
            m_opens->addFileHandleWithPath(path, "h1", "reader", false, "E1");
        m_disk->free();
        ASSERT_TRUE(m_disk->fill(12 * kUnit));
        // The file's reads fill the disk, two units a store, until one no longer fits.
        bool full = false;
        for (std::int64_t lower = 0; lower < 64 && !full; lower += 2)
            full = !reader.createChunks(units(lower, lower + 1), {lower, lower + 1}, info(path));
        ASSERT_TRUE(full);
        const auto name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(holdsChunks(name), test.openWhileStoring);
        m_opens->removeFileHandleWithPath(path, "h1");
        m_space->flush();
        EXPECT_FALSE(holdsChunks(name));
        EXPECT_GE(m_space->available(), static_cast<std::uint64_t>(2 * kUnit));
    }
}
