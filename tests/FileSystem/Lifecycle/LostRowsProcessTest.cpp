// A listed folder whose stored rows lost some of its files while its listing stays remembered (the cloud
// answers the folder's listings 304, and the storage gives them), one of the lost names still being
// uploaded: through the real daemon's mount the lost names come back, and a file made in the folder is
// there at once.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class LostRowsProcessTest : public DaemonProcessFixture {
protected:
    // The folder's listings the cloud was asked for with an ETag.
    std::size_t rememberedListings(const std::string& folder)
    {
        std::size_t count = 0;
        for (const auto& request : requestsTo("GET", "/api/v1/fs" + folder))
            count += request.header("If-None-Match") ? 1 : 0;
        return count;
    }
};

TEST_F(LostRowsProcessTest, LostNamesComeBackAndAFileMadeInTheFolderIsThere)
{
    fs::create_directories(m_base / "cloud" / "Docs" / "lost");
    std::map<std::string, std::string> files;
    for (int index = 1; index <= 4; ++index) {
        const auto name = "f" + std::to_string(index) + ".dat";
        files[name] = std::string(100 + 50 * index, static_cast<char>('a' + index)) + name;
        writeCloudFile("Docs/lost/" + name, files[name]);
    }
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto folder = mountPath() / "Docs" / "lost";
    ASSERT_EQ(list(folder), (std::set<std::string>{"f1.dat", "f2.dat", "f3.dat", "f4.dat"}));

    // f2.dat is written again; its upload is held before the cloud takes it.
    fakecloud::Fault late;
    late.method = "POST";
    late.path = "/api/v1/fs-content/Docs/lost/*";
    late.hold = true;
    m_cloud->addFault(late);
    files["f2.dat"] = "written again";
    { std::ofstream(folder / "f2.dat", std::ios::binary) << files["f2.dat"]; }
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << readFile(m_base / "daemon.out");

    // The rows of f1.dat and f2.dat go from the storage behind the listing's back (as the end of an upload
    // that removed the row of a file still in the cloud did); the folder's ETag stays remembered.
    {
        auto database = SQLiteDatabase::open(metadataDatabase().string());
        ASSERT_TRUE(database);
        ASSERT_TRUE((*database)->execute(
            "DELETE FROM FileSystemItems WHERE LowercasedPath IN ('/docs/lost/f1.dat', '/docs/lost/f2.dat')"));
    }
    // Until the folder's listing in memory expires and the cloud answers the next one 304.
    ASSERT_TRUE(eventually([&] {
        (void)list(folder);
        return rememberedListings("/Docs/lost") > 0;
    }, 60s)) << linesOf(allLogs(), "lost");

    // The user's look: `ls`, `stat` and `cat` of the lost names, then `touch new.txt; stat new.txt; cat new.txt`.
    EXPECT_EQ(list(folder), (std::set<std::string>{"f1.dat", "f2.dat", "f3.dat", "f4.dat"})) << linesOf(allLogs(), "lost");
    for (const auto& [name, contents] : files) {
        struct stat status {};
        EXPECT_EQ(::stat((folder / name).c_str(), &status), 0) << name << ": " << std::strerror(errno);
        EXPECT_EQ(readFile(folder / name), contents) << name;
    }
    { std::ofstream(folder / "new.txt") << ""; }
    struct stat status {};
    EXPECT_EQ(::stat((folder / "new.txt").c_str(), &status), 0) << std::strerror(errno);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_TRUE(fs::exists(folder / "new.txt"));
    EXPECT_EQ(readFile(folder / "new.txt"), "");
    EXPECT_TRUE(list(folder).contains("new.txt"));
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    endDaemon();
}

}  // namespace
