// Cache cleaning keeps exactly the files that wait for upload, at their relative paths, and never loses
// one when a step fails or an earlier run was interrupted; before a mount it removes only what belongs to
// no stored item and no recorded upload.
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

TEST_F(DriveCacheCleanerTest, SymbolicLinksStayBesideTheWaitingFiles)
{
    // Links made on the drive exist only in the cache: relative, absolute and dangling ones, at any depth.
    struct Case {
        std::vector<std::string> waiting;
        std::vector<std::string> keptFiles;
    };
    const std::vector<Case> cases = {
        {{}, {}},                                  // nothing waits: only the links stay
        {{"Team/sub/b.txt"}, {"Team/sub/b.txt"}},  // beside a waiting file
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(index);
        TearDown();
        SetUp();
        fs::create_symlink("a.txt", m_paths.cacheFolder / "Team" / "to-a");
        fs::create_symlink("/etc/hostname", m_paths.cacheFolder / "abs");
        fs::create_directories(m_paths.cacheFolder / "Deep" / "er");
        fs::create_symlink("../../nowhere", m_paths.cacheFolder / "Deep" / "er" / "dangling");
        struct stat before {};
        ASSERT_EQ(::lstat((m_paths.cacheFolder / "abs").c_str(), &before), 0);
        DriveCacheCleaner::cleanCache(m_paths, cases[index].waiting, nullptr);
        std::vector<std::string> files;  // the plain files, links left out
        for (const auto& file : cachedFiles())
            if (!fs::is_symlink(m_paths.cacheFolder / file))
                files.push_back(file);
        EXPECT_EQ(files, cases[index].keptFiles);
        EXPECT_EQ(fs::read_symlink(m_paths.cacheFolder / "Team" / "to-a"), "a.txt");
        EXPECT_EQ(fs::read_symlink(m_paths.cacheFolder / "abs"), "/etc/hostname");
        EXPECT_EQ(fs::read_symlink(m_paths.cacheFolder / "Deep" / "er" / "dangling"), "../../nowhere");
        struct stat after {};
        ASSERT_EQ(::lstat((m_paths.cacheFolder / "abs").c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "the link keeps the time it was made";
        EXPECT_FALSE(fs::exists(m_paths.tempCacheFolder));
    }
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

TEST_F(DriveCacheCleanerTest, BeforeAMountOnlyWhatBelongsToNoItemAndNoUploadGoes)
{
    // Team/a.txt and Team/sub/b.txt are stored items, c.txt is not.
    write("Team/partial.bin", "the copy of a writer that was killed");
    write("Team/handed.txt", "in the hand-off journal");
    write("Team/Caf\xC3\xA9.txt", "an upload recorded under another spelling");
    write(".DownloadCache/0F1E2D", "a download's temporary");
    write(".ChunkCache/team/a.txt:E1/0.tmp", "chunks of the stored version");
    write(".ChunkCache/team/a.txt:E0/0.tmp", "chunks of an older version");
    write(".ChunkCache/gone.bin:E9/0.tmp", "chunks of a file that is gone");
    write(".ChunkCache/team/x:y/c.bin:E3/0.tmp", "chunks below a folder with a colon in its name");
    write("Unknown/u.txt", "the storage cannot tell");
    fs::create_directories(m_paths.cacheFolder / "Empty");
    fs::create_symlink("Team/a.txt", m_paths.cacheFolder / "link");

    DriveCacheCleaner::Keep keep;
    keep.uploads = {"/team/HANDED.txt", "Team/Cafe\xCC\x81.txt", "/Team/not-cached.txt"};
    keep.storedFileEntryId = [](const std::string& cloudPath) -> Expected<std::optional<std::string>> {
        std::string lower = cloudPath;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower == "/team/a.txt")
            return std::optional<std::string>("E1");
        if (lower == "/team/sub/b.txt")
            return std::optional<std::string>("E2");
        if (lower == "/team/x:y/c.bin")
            return std::optional<std::string>("E3");
        if (lower.starts_with("/unknown/"))
            return std::unexpected(Error::make("OrvaneDriveFS.SQLiteError", 2, "disk I/O error"));
        return std::optional<std::string>();
    };
    EXPECT_EQ(DriveCacheCleaner::removeOrphans(m_paths, keep), 5u);
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{".ChunkCache/team/a.txt:E1/0.tmp", ".ChunkCache/team/x:y/c.bin:E3/0.tmp", "Team/Caf\xC3\xA9.txt", "Team/a.txt",
                                                        "Team/handed.txt", "Team/sub/b.txt", "Unknown/u.txt", "link"}));
    EXPECT_TRUE(fs::is_directory(m_paths.cacheFolder / "Empty"));
    EXPECT_TRUE(fs::is_symlink(m_paths.cacheFolder / "link"));
    EXPECT_TRUE(fs::is_directory(m_paths.cacheFolder / ".DownloadCache"));

    // Files parked by an interrupted cleaning come back first and are judged like the others.
    write("Team/parked.txt", "parked");
    fs::create_directories(m_paths.tempCacheFolder / "Team");
    fs::rename(m_paths.cacheFolder / "Team/parked.txt", m_paths.tempCacheFolder / "Team/parked.txt");
    keep.uploads.push_back("/Team/parked.txt");
    EXPECT_EQ(DriveCacheCleaner::removeOrphans(m_paths, keep), 0u);
    EXPECT_TRUE(fs::exists(m_paths.cacheFolder / "Team/parked.txt"));
}

// The user's case: a removed tree's folders were left empty in the cache, and after a start the mount
// answered them as folders the cloud no longer held. Before a mount the empty folders of no stored item
// go, deepest first (a folder that held only such folders too, and one emptied of its orphans); a stored
// folder stays empty, and so do folders the storage cannot tell of, links' folders and the download caches.
// At a stop, a waiting file that is not cached brings no empty folder back.
TEST_F(DriveCacheCleanerTest, EmptyFoldersOfNoStoredItemGoAndNoneComeBack)
{
    for (const char* folder : {"Team/Empty", "repo/d1/deep", "repo/d2", "Unknown/x", "Linked", ".ChunkCache/old"})
        fs::create_directories(m_paths.cacheFolder / folder);
    write("gone/orphan.txt", "of no item");
    fs::create_symlink("../Team/a.txt", m_paths.cacheFolder / "Linked/to-a");
    DriveCacheCleaner::Keep keep;
    keep.storedFileEntryId = [](const std::string& cloudPath) -> Expected<std::optional<std::string>> {
        if (cloudPath == "/Team/a.txt" || cloudPath == "/Team/sub/b.txt")
            return std::optional<std::string>("E1");
        return std::optional<std::string>();
    };
    keep.storedItemExists = [](const std::string& cloudPath) -> Expected<bool> {
        if (cloudPath.starts_with("/Unknown"))
            return std::unexpected(Error::make("OrvaneDriveFS.SQLiteError", 2, "disk I/O error"));
        return cloudPath == "/Team" || cloudPath == "/Team/Empty" || cloudPath == "/Team/sub" || cloudPath == "/Team/a.txt";
    };
    EXPECT_EQ(DriveCacheCleaner::removeOrphans(m_paths, keep), 7u);  // c.txt, gone/orphan.txt, gone, repo and its 3
    for (const char* gone : {"repo", "gone"})
        EXPECT_FALSE(fs::exists(m_paths.cacheFolder / gone)) << gone;
    for (const char* kept : {"Team/Empty", "Team/sub", "Unknown/x", "Linked", ".ChunkCache/old"})
        EXPECT_TRUE(fs::is_directory(m_paths.cacheFolder / kept)) << kept;

    DriveCacheCleaner::cleanCache(m_paths, std::vector<std::string>{"Team/a.txt", "/removed/tree/waiting.txt"}, nullptr);
    EXPECT_EQ(cachedFiles(), (std::vector<std::string>{"Linked/to-a", "Team/a.txt"}));
    EXPECT_FALSE(fs::exists(m_paths.cacheFolder / "removed"));
}
