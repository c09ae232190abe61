// Cache cleaning keeps exactly the files that wait for upload, at their relative paths, and never loses
// one when a step fails or an earlier run was interrupted.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/Lifecycle/DriveCacheCleaner.h"

namespace fs = std::filesystem;

namespace {

class DriveCacheCleanerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-cache-clean-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_base = pattern;
        m_paths = {m_base / ".Cache" / "jo" / "uuid", m_base / ".TempCache" / "jo" / "uuid", "Drive"};
        write("Team/a.txt", "a");
        write("Team/sub/b.txt", "b");
        write("c.txt", "c");
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_base, error);
    }
    void write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((m_paths.cacheFolder / relative).parent_path());
        std::ofstream(m_paths.cacheFolder / relative) << text;
    }
    std::vector<std::string> cachedFiles() const
    {
        std::vector<std::string> files;
        std::error_code error;
        if (!fs::exists(m_paths.cacheFolder, error))
            return files;
        for (auto& entry : fs::recursive_directory_iterator(m_paths.cacheFolder))
            if (entry.is_regular_file())
                files.push_back(entry.path().lexically_relative(m_paths.cacheFolder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_base;
    DriveCacheCleaner::Paths m_paths;
};

TEST_F(DriveCacheCleanerTest, KeepsExactlyTheWaitingFilesAtTheirPaths)
{
    struct Case {
        std::optional<std::vector<std::string>> waiting;
        std::vector<std::string> kept;
        bool cacheFolderExists;
    };
    const std::vector<Case> cases = {
        {std::vector<std::string>{}, {}, false},  // nothing waits: the folder goes
        {std::vector<std::string>{"Team/sub/b.txt", "/c.txt", "missing.txt"}, {"Team/sub/b.txt", "c.txt"}, true},
        {std::vector<std::string>{"../escape.txt", "Team/../../x"}, {}, false},  // entries outside the cache are skipped
        {std::nullopt, {"Team/a.txt", "Team/sub/b.txt", "c.txt"}, true},         // unknown list: everything is kept
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(index);
        TearDown();
        SetUp();
        std::ofstream(m_base / ".Cache" / "jo" / "escape.txt") << "outside";
        bool removedTemp = false;
        DriveCacheCleaner::cleanCache(m_paths, cases[index].waiting, [&] { removedTemp = true; });
        EXPECT_EQ(cachedFiles(), cases[index].kept);
        EXPECT_EQ(fs::exists(m_paths.cacheFolder), cases[index].cacheFolderExists);
        EXPECT_TRUE(fs::exists(m_base / ".Cache" / "jo" / "escape.txt"));
        EXPECT_FALSE(fs::exists(m_paths.tempCacheFolder));
        EXPECT_EQ(removedTemp, cases[index].waiting && !cases[index].kept.empty());
    }
    std::ifstream file(m_paths.cacheFolder / "Team" / "sub" / "b.txt");  // last case kept everything
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "b");
}

TEST_F(DriveCacheCleanerTest, AFileThatCannotBeParkedKeepsTheWholeCache)
{
    // A plain file where the temporary folder should be: nothing can be parked there.
    fs::create_directories(m_paths.tempCacheFolder.parent_path());
    std::ofstream(m_paths.tempCacheFolder) << "in the way";
    bool removedTemp = false;
    DriveCacheCleaner::cleanCache(m_paths, std::vector<std::string>{"Team/a.txt"}, [&] { removedTemp = true; });
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{"Team/a.txt", "Team/sub/b.txt", "c.txt"}));
    EXPECT_FALSE(removedTemp);
}

TEST_F(DriveCacheCleanerTest, FilesParkedByAnInterruptedRunComeBackAndSurvive)
{
    fs::create_directories(m_paths.tempCacheFolder / "Team");
    std::ofstream(m_paths.tempCacheFolder / "Team" / "parked.txt") << "parked";
    DriveCacheCleaner::cleanCache(m_paths, std::vector<std::string>{"Team/parked.txt"}, nullptr);
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{"Team/parked.txt"}));
    std::ifstream file(m_paths.cacheFolder / "Team" / "parked.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "parked");
}

}  // namespace
