// Large trees removed on the drive, the daemon stopped and started again, and a folder of the same name
// written again as `git clone` and `rsync -a` write one (mkdir, then its files): through the real daemon's
// mount over the fake cloud, every file written reaches the cloud and the mount lists it, and no trace of
// the removed trees answers for them in between.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "Platform/Paths/HomeFolder.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

// Enough files in enough folders for the removal to be a large one, as the user's 1,000-2,000 were.
constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 20;

class RemovedTreesProcessTest : public DaemonProcessFixture {
protected:
    // The tree's files ("repo/d3/f7.txt"), each with its bytes, as one run writes them.
    static std::map<std::string, std::string> treeFiles(const std::string& tree, const std::string& run)
    {
        std::map<std::string, std::string> files;
        for (int folder = 0; folder < kFolders; ++folder)
            for (int file = 0; file < kFilesPerFolder; ++file)
                files[tree + "/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt"] =
                    run + " bytes of " + tree + " " + std::to_string(folder) + "/" + std::to_string(file);
        return files;
    }
    // Writes the tree below Docs as a program does: each folder made before the files in it.
    static ::testing::AssertionResult writeTree(const fs::path& docs, const std::string& tree,
                                                const std::map<std::string, std::string>& files)
    {
        if (::mkdir((docs / tree).c_str(), 0755) != 0)
            return ::testing::AssertionFailure() << "mkdir " << tree << ": " << std::strerror(errno);
        for (int folder = 0; folder < kFolders; ++folder)
            if (::mkdir((docs / tree / ("d" + std::to_string(folder))).c_str(), 0755) != 0)
                return ::testing::AssertionFailure() << "mkdir " << tree << "/d" << folder << ": " << std::strerror(errno);
        for (const auto& [path, bytes] : files)
            if (!writeWhole(docs / path, bytes))
                return ::testing::AssertionFailure() << "write " << path << ": " << std::strerror(errno);
        return ::testing::AssertionSuccess();
    }
    // The files of `files` that the cloud's Docs folder lacks or holds with other bytes.
    std::vector<std::string> missingInTheCloud(const std::map<std::string, std::string>& files) const
    {
        std::vector<std::string> missing;
        for (const auto& [path, bytes] : files)
            if (readFile(m_base / "cloud/Docs" / path) != bytes)
                missing.push_back(path);
        return missing;
    }
    // The drive's cache folders ("…/.Cache/…/Docs/<tree>") that hold the tree's folder.
    std::vector<fs::path> cacheFoldersOf(const std::string& tree) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : entriesBelow(m_base / "data"))
            if (entry.path().filename() == tree && entry.path().parent_path().filename() == "Docs" &&
                entry.path().string().find("/.Cache/") != std::string::npos)
                found.push_back(entry.path());
        return found;
    }
};

}  // namespace

// The user's case: `rm -rf repo rs` in a folder of the drive, Ctrl-C, a start; then `git clone … repo` and
// `rsync -a tree/ rs/` answered success while every upload got 404: the removed folders were left empty
// in the drive's cache, the mount answered them as folders (though its listing lacked them and the cloud
// too), the clone went into them without a mkdir, and nothing reached the cloud. The trees are removed
// once the cloud holds them whole, as the user's were; the empty folders the stop's cleaning made again
// (see DriveCacheCleanerTest) are in the cache at the start.
TEST_F(RemovedTreesProcessTest, AFolderWrittenAgainAfterItsRemovalAndARestartReachesTheCloud)
{
    const fs::path docs = mountPath() / "Docs";
    const auto firstRepo = treeFiles("repo", "first");
    const auto firstRs = treeFiles("rs", "first");
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(writeTree(docs, "rs", firstRs));
    ASSERT_TRUE(writeTree(docs, "repo", firstRepo));
    ASSERT_TRUE(eventually([&] {
        return missingInTheCloud(firstRs).empty() && missingInTheCloud(firstRepo).empty() && handOffJournal().empty();
    }, 4 * kWait)) << missingInTheCloud(firstRs).size() << " + " << missingInTheCloud(firstRepo).size() << " missing\n"
                   << lastLines(allLogs(), 30);
    // As the user removed them.
    const std::string remove = "rm -rf '" + (docs / "repo").string() + "' '" + (docs / "rs").string() + "'";
    ASSERT_EQ(std::system(remove.c_str()), 0);
    EXPECT_TRUE(eventually([&] {
        return !fs::exists(m_base / "cloud/Docs/repo") && !fs::exists(m_base / "cloud/Docs/rs") && handOffJournal().empty();
    }, 4 * kWait)) << lastLines(allLogs(), 30);
    signalChild(SIGINT);
    ASSERT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
    // What the stop's cache cleaning left of a tree removed while its uploads ran: it parked each file
    // still recorded for upload and made the file's folders before it found the file gone, so the
    // folders came back empty. (Which files stay recorded depends on how the removal met the uploads.)
    const auto cacheFolder = m_base / "data/Orvane/OrvaneConnect/.Cache" / HomeFolder::loginName() / kDriveId;
    ASSERT_TRUE(fs::is_directory(cacheFolder.parent_path())) << cacheFolder;
    for (const auto* folder : {"Docs/repo/d0", "Docs/repo/d3", "Docs/rs/d1"})
        fs::create_directories(cacheFolder / folder);

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto* tree : {"repo", "rs"}) {
        SCOPED_TRACE(tree);
        EXPECT_EQ(statError(docs / tree), ENOENT);
        EXPECT_EQ(list(docs).count(tree), 0u);
        EXPECT_EQ(cacheFoldersOf(tree), std::vector<fs::path>{});
    }
    const auto secondRepo = treeFiles("repo", "second");
    const auto secondRs = treeFiles("rs", "second");
    ASSERT_TRUE(writeTree(docs, "repo", secondRepo));
    ASSERT_TRUE(writeTree(docs, "rs", secondRs));
    EXPECT_TRUE(eventually([&] {
        return missingInTheCloud(secondRepo).empty() && missingInTheCloud(secondRs).empty() && handOffJournal().empty();
    }, 4 * kWait)) << missingInTheCloud(secondRepo).size() << " + " << missingInTheCloud(secondRs).size() << " missing\n"
                   << linesOf(allLogs(), "404").substr(0, 3000) << lastLines(allLogs(), 30);
    for (const auto* tree : {"repo", "rs"}) {
        SCOPED_TRACE(tree);
        EXPECT_EQ(list(docs / tree / "d3").size(), static_cast<size_t>(kFilesPerFolder));
        EXPECT_EQ(readFile(docs / tree / "d3/f7.txt"), "second bytes of " + std::string(tree) + " 3/7");
    }
    endDaemon();
}

// A folder left in the drive's cache with no item standing for it (as a removed folder's late local write
// leaves one while the daemon runs): the mount answers the name as missing, whatever the cache holds, and
// a mkdir of it makes the folder in the cloud, so what is written into it uploads.
TEST_F(RemovedTreesProcessTest, ACacheFolderTheCloudLacksIsNoFolderOfTheMount)
{
    const fs::path docs = mountPath() / "Docs";
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(readFile(docs / "a.txt"), "hello world");
    std::vector<fs::path> cached;
    ASSERT_TRUE(eventually([&] {
        cached.clear();
        for (const auto& entry : entriesBelow(m_base / "data"))
            if (entry.path().filename() == "a.txt" && entry.path().parent_path().filename() == "Docs" &&
                entry.path().string().find("/.Cache/") != std::string::npos)
                cached.push_back(entry.path().parent_path());
        return cached.size() == 1;
    })) << "no cache copy of Docs/a.txt";
    fs::create_directories(cached.front() / "ghost/inner");
    EXPECT_EQ(statError(docs / "ghost"), ENOENT);
    EXPECT_EQ(list(docs).count("ghost"), 0u);
    ASSERT_EQ(::mkdir((docs / "ghost").c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_TRUE(writeWhole(docs / "ghost/f.txt", "written into the new folder")) << std::strerror(errno);
    EXPECT_TRUE(eventually([&] {
        return readFile(m_base / "cloud/Docs/ghost/f.txt") == "written into the new folder" && handOffJournal().empty();
    })) << lastLines(allLogs(), 30);
    EXPECT_EQ(list(docs / "ghost"), std::set<std::string>{"f.txt"});
    endDaemon();
}
