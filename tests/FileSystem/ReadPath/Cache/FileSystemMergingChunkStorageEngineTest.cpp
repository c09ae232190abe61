// The chunk files of one download: neighbouring ranges end up in one file, reads cut the asked units,
// removal deletes the download's folder, and a later run takes the stored chunks over.
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/FileSystemMergingChunkStorageEngine.h"
#include "FileSystem/Volume/VFS/FileHandle.h"

namespace {

// Ranges count units, not bytes: {2, 3} stands for bytes 8 to 15.
constexpr std::int64_t kUnit = 4;

download::ChunkedDownloadInfo info()
{
    // 24 bytes make six units of four, numbered 0 to 5.
    return {"run-id", "E1", "/Docs/Big.bin", kUnit, download::Attributes(24, {})};
}

std::string units(std::int64_t lower, std::int64_t upper)
{
    std::string data;
    // Both bounds are included and each unit has its own letter: units(2, 3) is "ccccdddd".
    for (auto unit = lower; unit <= upper; ++unit)
        data += std::string(static_cast<size_t>(kUnit), static_cast<char>('a' + unit));
    return data;
}

class ChunkEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep parallel runs apart; what an earlier run with the same
        // name left is removed first.
        m_root = std::filesystem::temp_directory_path() / ("orvane-chunks-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    // Made from the lower-cased cloud path and the version. The run id is not part of it, which is
    // why a later run finds the same folder.
    std::filesystem::path folder() const { return m_root / "docs" / "big.bin:E1"; }
    std::filesystem::path m_root;
};

}  // namespace

TEST_F(ChunkEngineTest, NeighbouringRangesEndUpInOneFile)
{
    FileSystemMergingChunkStorageEngine engine(m_root);
    // The upper range comes first, so two files exist for a while. The append grows {0, 1} to {0,
    // 3}, and the join then brings {4, 5} into that file.
    ASSERT_TRUE(engine.createChunks(units(4, 5), {4, 5}, info()));
    ASSERT_TRUE(engine.createChunks(units(0, 1), {0, 1}, info()));
    ASSERT_TRUE(engine.appendChunks(units(2, 3), {2, 3}, {0, 1}, info()));
    ASSERT_TRUE(engine.joinChunks({0, 3}, {4, 5}, info()));
    // A chunk file is named after its first unit, so the joined range {0, 5} stays in 0.tmp.
    EXPECT_TRUE(std::filesystem::exists(folder() / "0.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder() / "4.tmp"));
    // The first range is what is asked, the second the stored range it is cut from.
    EXPECT_EQ(engine.readChunks({2, 3}, {0, 5}, info()), units(2, 3));
    EXPECT_EQ(engine.readChunks({0, 5}, {0, 5}, info()), units(0, 5));
    EXPECT_FALSE(engine.readChunks({0, 0}, {7, 8}, info()));

    // An append needs the stored range it extends; no file begins at unit 8, so it fails and does
    // not start one.
    auto missing = engine.appendChunks("x", {9, 9}, {8, 8}, info());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, FileHandleError::kDomain);
    EXPECT_EQ(missing.error().code, static_cast<int>(FileHandleError::Code::unableToOpenHandle));
    EXPECT_EQ(missing.error().localizedDescription(), "Unable to open handle for path /Docs/Big.bin");

    // A later run (another engine, another run id) finds the stored range.
    auto later = info();
    // Only the id changes; path and version still lead to the same folder.
    later.id = "another-run";
    FileSystemMergingChunkStorageEngine again(m_root);
    EXPECT_EQ(again.existingChunks(later), (std::vector<download::ChunkRange>{{0, 5}}));
    EXPECT_EQ(again.readChunks({1, 1}, {0, 5}, later), units(1, 1));

    // With no ranges named the whole folder goes. The repeat below shows that removing what is
    // already gone counts as success.
    ASSERT_TRUE(engine.removeChunks({}, info()));
    EXPECT_FALSE(std::filesystem::exists(folder()));
    EXPECT_TRUE(engine.removeChunks({}, info()));
}

TEST_F(ChunkEngineTest, AServiceIdThatLeavesTheFolderIsRefused)
{
    FileSystemMergingChunkStorageEngine engine(m_root);
    auto hostile = info();
    hostile.cloudPath = "/../../escape";
    EXPECT_FALSE(engine.createChunks(units(0, 0), {0, 0}, hostile));
    EXPECT_FALSE(std::filesystem::exists(m_root.parent_path() / "escape:E1"));
}
