// The folder of cancelled uploads over real folders: a copy moves under its cloud path in the drive's
// folder, a name taken there gets " (2)", " (3)"... and nothing is replaced, a missing copy is no error,
// and a path that is not plain moves nothing.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/DaemonTransfers/CancelledUploadsFolder.h"

namespace {

namespace fs = std::filesystem;

class CancelledUploadsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("orvane-cancelled-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "cache/Docs");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void writeCopy(const std::string& relative, const std::string& contents)
    {
        std::ofstream(m_dir / "cache" / relative, std::ios::binary) << contents;
    }
    static std::string read(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    fs::path m_dir;
};

}  // namespace

TEST_F(CancelledUploadsFolderTest, CopiesMoveUnderTheirPathsAndNeverReplaceAKeptOne)
{
    CancelledUploadsFolder folder(m_dir / "Desktop/Orvane Cancelled Uploads", "Team/Drive", m_dir / "cache");
    const fs::path drive = m_dir / "Desktop/Orvane Cancelled Uploads/Team_Drive";
    EXPECT_EQ(folder.driveFolder(), drive);
    for (const auto& contents : {"first", "second", "third"}) {
        writeCopy("Docs/report.txt", contents);
        auto kept = folder.keep("/Docs/report.txt");
        ASSERT_TRUE(kept) << kept.error().message;
        ASSERT_TRUE(kept->has_value());
        EXPECT_EQ(read(**kept), contents);
        EXPECT_FALSE(fs::exists(m_dir / "cache/Docs/report.txt"));
    }
    EXPECT_EQ(read(drive / "Docs/report.txt"), "first");
    EXPECT_EQ(read(drive / "Docs/report (2).txt"), "second");
    EXPECT_EQ(read(drive / "Docs/report (3).txt"), "third");

    auto missing = folder.keep("/Docs/none.txt");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
    writeCopy("Docs/a.txt", "stays");
    EXPECT_FALSE(folder.keep("/Docs/../Docs/a.txt"));
    EXPECT_EQ(read(m_dir / "cache/Docs/a.txt"), "stays");
}
