// Every file the cloud holds reads with its bytes after the drive was stopped and started again, with the
// real daemon, the real application and a real mount; symbolic links made on the drive stay, local. The stop comes while the upload engine still counts
// uploads as running that the cloud has already stored (their answers held): the cache cleaning at the
// stop keeps only what waits for upload, and the next start must fetch the rest again, list every folder
// and not upload again what the cloud had answered before the stop.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr int kFolders = 5;            // tree/a0 .. tree/a4, as an unpacked archive makes them
constexpr int kSubfolders = 3;         // aN/b0 .. aN/b2
constexpr int kFilesPerSubfolder = 4;  // 60 files of 100 to a few thousand bytes
// The uploads still counted as running at the stop: the last folder the archive writes, as many files as
// the engine uploads at once (so the files before them have all been answered).
constexpr const char* kHeldFolder = "Documents/unz/tree/a4/b2";
constexpr const char* kOlderVersion = "an older version";  // what the cloud holds of them before

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
}

// The archive's files: relative path (below the drive) -> contents, in the order it writes them.
std::vector<std::pair<std::string, std::string>> archiveFiles()
{
    std::vector<std::pair<std::string, std::string>> files;
    int number = 0;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int subfolder = 0; subfolder < kSubfolders; ++subfolder)
            for (int file = 0; file < kFilesPerSubfolder; ++file, ++number) {
                std::string contents(100 + 70 * static_cast<std::size_t>(number), '\0');
                for (std::size_t index = 0; index < contents.size(); ++index)
                    contents[index] = static_cast<char>('a' + (index * 7 + static_cast<std::size_t>(number)) % 26);
                files.emplace_back("Documents/unz/tree/a" + std::to_string(folder) + "/b" + std::to_string(subfolder) +
                                       "/file" + std::to_string(number) + ".dat",
                                   std::move(contents));
            }
    return files;
}

// How the drive is stopped before it is started again.
enum class Stop { quitTheApplication, killTheDaemon, killTheApplication };
std::string toString(Stop stop)
{
    switch (stop) {
    case Stop::quitTheApplication: return "QuitTheApplication";
    case Stop::killTheDaemon: return "KillTheDaemon";
    case Stop::killTheApplication: return "KillTheApplication";
    }
    return "?";
}

class RestartWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "Plan.txt", "in the cloud before"));
        for (const auto& [relative, contents] : archiveFiles()) {
            if (!relative.starts_with(std::string(kHeldFolder) + "/"))
                continue;
            fs::create_directories((world.cloudFolder() / relative).parent_path());
            ASSERT_TRUE(writeFile(world.cloudFolder() / relative, kOlderVersion));
        }
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
    }

    void TearDown() override
    {
        if (HasFailure())
            world.printLogsEnd(60000);
    }

    fs::path mount() const { return world.mountPoint(kLabel); }

    // The files below the drive whose contents differ from what the archive wrote (or that cannot be read),
    // each with what a look-up answers.
    std::string unreadable(const std::vector<std::pair<std::string, std::string>>& files) const
    {
        std::string text;
        for (const auto& [relative, contents] : files) {
            struct stat status {};
            if (::stat((mount() / relative).c_str(), &status) != 0)
                text += relative + ": " + std::strerror(errno) + "\n";
            else if (readAll(mount() / relative) != contents)
                text += relative + ": other bytes (" + std::to_string(status.st_size) + " bytes)\n";
        }
        return text;
    }

    // The names the mount lists below the folder (recursively), relative to the drive.
    std::set<std::string> listed(const fs::path& folder) const
    {
        std::set<std::string> names;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            names.insert(it->path().lexically_relative(mount()).generic_string());
        return names;
    }

    RealDaemonWorld world;
};

class RestartReads : public RestartWorld, public ::testing::WithParamInterface<Stop> {};

}  // namespace

TEST_P(RestartReads, EveryFileTheCloudHoldsReadsAfterTheDriveStartsAgain)
{
    const auto files = archiveFiles();
    std::set<std::string> held;
    for (const auto& [relative, contents] : files)
        if (relative.starts_with(std::string(kHeldFolder) + "/"))
            held.insert(relative);
    // The held folder's files are in the cloud already, in an older version (SetUp): the archive replaces
    // them.
    for (const auto& relative : held) {
        struct stat status {};
        ASSERT_TRUE(eventually([&] { return ::stat((mount() / relative).c_str(), &status) == 0 && status.st_size == static_cast<off_t>(std::strlen(kOlderVersion)); }))
            << relative << " never showed in the mount";
    }
    // The cloud stores these uploads but their answers wait: the engine still counts them as running.
    world.cloud().addFault({.method = "POST", .path = std::string("/api/v1/fs-content/") + kHeldFolder + "/*", .holdAnswer = true});

    std::set<std::string> folders;
    for (const auto& [relative, contents] : files) {
        for (auto parent = fs::path(relative).parent_path(); parent != "Documents/unz"; parent = parent.parent_path())
            folders.insert(parent.generic_string());
        fs::create_directories((mount() / relative).parent_path());
        ASSERT_TRUE(writeFile(mount() / relative, contents)) << relative;
    }
    // The cloud holds every file with its bytes, and the held answers have not come back.
    auto cloudHoldsAll = [&] {
        for (const auto& [relative, contents] : files)
            if (readAll(world.cloudFolder() / relative) != contents)
                return false;
        return true;
    };
    ASSERT_TRUE(eventually(cloudHoldsAll)) << "the cloud never held every file";
    ASSERT_TRUE(world.cloud().waitForHeldRequests(held.size(), kRealProcessTimeout));
    // As the user does: everything is listed once before the stop.
    const auto listedBefore = listed(mount() / "Documents" / "unz");
    ASSERT_EQ(listedBefore.size(), files.size() + folders.size());
    world.cloud().clearRequests();

    const auto daemon = world.waitForMountedDaemon(kLabel);
    ASSERT_TRUE(daemon);
    switch (GetParam()) {
    case Stop::quitTheApplication: {
        auto status = world.quitApplication();
        ASSERT_TRUE(status) << "OrvaneConnect did not end on SIGTERM";
        ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << "a daemon outlived the application";
        break;
    }
    case Stop::killTheDaemon: {
        ASSERT_EQ(::kill(daemon->pid, SIGKILL), 0);
        ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
        ASSERT_TRUE(eventually([&] { return !world.isMounted(kLabel); })) << "the killed daemon's mount is left";
        auto status = world.quitApplication();
        ASSERT_TRUE(status) << "OrvaneConnect did not end on SIGTERM";
        break;
    }
    case Stop::killTheApplication:
        world.killApplication();
        ASSERT_TRUE(daemon->isAlive()) << "the daemon ended with the application";
        break;
    }
    // The held answers go nowhere now: their sender is gone (or never hears them before it is ended).
    world.cloud().clearFaults();
    world.cloud().releaseHeldRequests();

    ASSERT_TRUE(world.startApplication());
    const auto restarted = world.waitForMountedDaemon(kLabel);
    ASSERT_TRUE(restarted) << "the drive was not connected again at start";
    EXPECT_NE(restarted->pid, daemon->pid);

    // Every folder and file is listed again, and every file reads with its bytes.
    std::string failures;
    EXPECT_TRUE(eventually([&] { return (failures = unreadable(files)).empty(); }, std::chrono::seconds(60)))
        << "after the start:\n" << failures;
    EXPECT_EQ(listed(mount() / "Documents" / "unz"), listedBefore);
    EXPECT_EQ(readAll(mount() / "Documents" / "Plan.txt"), "in the cloud before");
    // A file made in a folder of the tree after the start reaches the cloud.
    ASSERT_TRUE(writeFile(mount() / "Documents/unz/tree/a4/b1/after.txt", "made after the start"));
    EXPECT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents/unz/tree/a4/b1/after.txt") == "made after the start"; }));
    EXPECT_TRUE(cloudHoldsAll());

    // What the cloud held before the stop, answered or not, is not uploaded again (a replaced file would
    // name a version the cloud no longer has: a conflict the user would be told of as a lock).
    for (const auto& request : world.cloud().requests()) {
        if (request.method != "POST" || !request.path.starts_with("/api/v1/fs-content/"))
            continue;
        const auto relative = request.path.substr(std::strlen("/api/v1/fs-content/"));
        EXPECT_EQ(relative, "Documents/unz/tree/a4/b1/after.txt") << relative << " was uploaded again after the start";
    }
}

INSTANTIATE_TEST_SUITE_P(RestartReadsEndToEnd, RestartReads,
                         ::testing::Values(Stop::quitTheApplication, Stop::killTheDaemon, Stop::killTheApplication),
                         [](const ::testing::TestParamInfo<Stop>& info) { return toString(info.param); });

// Links stay on this computer: made through the mount, they keep their target and the time they were
// made across a quit and a start, are listed with the folder, and never reach the cloud.
TEST_F(RestartWorld, ASymbolicLinkStaysAcrossARestartWithItsTime)
{
    const fs::path documents = mount() / "Documents";
    ASSERT_TRUE(writeFile(documents / "s.txt", "the link's target"));
    ASSERT_EQ(::symlink("s.txt", (documents / "sl").c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::symlink("/etc/hostname", (documents / "abs").c_str()), 0) << std::strerror(errno);
    struct stat made {};
    ASSERT_EQ(::lstat((documents / "sl").c_str(), &made), 0) << std::strerror(errno);
    EXPECT_TRUE(S_ISLNK(made.st_mode));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::abs(static_cast<long long>(made.st_mtim.tv_sec) - static_cast<long long>(now)), 3600)
        << "the link shows the date " << made.st_mtim.tv_sec;
    EXPECT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents" / "s.txt") == "the link's target"; }));

    auto status = world.quitApplication();
    ASSERT_TRUE(status) << "OrvaneConnect did not end on SIGTERM";
    ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "the drive was not connected again at start";

    std::error_code error;
    EXPECT_EQ(fs::read_symlink(documents / "sl", error), "s.txt") << error.message();
    EXPECT_EQ(fs::read_symlink(documents / "abs", error), "/etc/hostname") << error.message();
    EXPECT_EQ(readAll(documents / "sl"), "the link's target");
    struct stat after {};
    ASSERT_EQ(::lstat((documents / "sl").c_str(), &after), 0) << std::strerror(errno);
    EXPECT_TRUE(S_ISLNK(after.st_mode));
    EXPECT_EQ(after.st_mtim.tv_sec, made.st_mtim.tv_sec) << "the link's time changed at the start";
    const auto names = listed(documents);
    EXPECT_TRUE(names.contains("Documents/sl") && names.contains("Documents/abs")) << "the links are not listed";
    // Local only: the cloud holds neither link, and no upload named them.
    EXPECT_FALSE(fs::exists(fs::symlink_status(world.cloudFolder() / "Documents" / "sl")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(world.cloudFolder() / "Documents" / "abs")));
    for (const auto& request : world.cloud().requests())
        EXPECT_FALSE(request.method == "POST" && (request.path.ends_with("/Documents/sl") || request.path.ends_with("/Documents/abs")))
            << request.path;
}
