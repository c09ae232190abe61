// A cloud file moved aside to a temporary name and taken back a few seconds later, then removed, through
// the real daemon's mount over the fake cloud: the removal deletes the file in the cloud, also when the
// folder was listed again while the file was hidden under the temporary name (another file's removal
// reaching the cloud does that), whether the file came from the cloud, from an upload of this drive, or
// from an upload made before a kill -9 of the daemon, and whether or not a new version of it was saved
// just before.
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

// `size` bytes whose values depend on `seed`.
std::string contents(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t index = 0; index < bytes.size(); ++index)
        bytes[index] = static_cast<char>((index * 131 + static_cast<size_t>(seed) * 17) % 251);
    return bytes;
}

int renamed(const fs::path& from, const fs::path& to)
{
    errno = 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int unlinked(const fs::path& path)
{
    errno = 0;
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// How the file came to be in the cloud before the user's sequence.
enum class Origin {
    cloud,        // there before the drive was connected, known from the folder's listing
    uploaded,     // written through the mount and uploaded
    beforeAKill,  // written through the mount and uploaded, then the daemon killed and connected again
};

struct Case {
    const char* name;
    Origin origin;
    bool savedThroughPart;  // a new version saved through "name.part" renamed over it just before
    bool otherRemoval;      // another file of the folder removed just before the move aside
};

const Case kCases[] = {
    {"CloudFile", Origin::cloud, false, true},
    {"CloudFileSavedThroughPart", Origin::cloud, true, true},
    {"UploadedFile", Origin::uploaded, false, true},
    {"UploadedFileSavedThroughPart", Origin::uploaded, true, true},
    {"UploadedBeforeAKillSavedThroughPart", Origin::beforeAKill, true, true},
    // No listing of the folder since before the upload: the drive knew the file only from its upload.
    {"UploadedFileNotListedSince", Origin::uploaded, false, false},
};

class NameTakenBackProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<Case> {
protected:
    static constexpr const char* kFolder = "Docs/run-20/w2";
};

// The user's case (four programs at work on the drive, one of them in this folder): report6.bin, a file the
// cloud holds (261,171 bytes), is saved again through report6.bin.part renamed over it; 0.8 s later another
// file of the folder is removed, and 0.7 s after that report6.bin is moved aside to report6.bin.tmp and
// taken back 3.1 s later (the other file's removal reaches the cloud meanwhile, and the folder is listed
// again while report6.bin is hidden); 2.2 s later report6.bin is removed. Every call answered 0: the
// cloud and the mount must end without report6.bin.
TEST_P(NameTakenBackProcessTest, TheRemovalOfTheTakenBackFileDeletesItInTheCloud)
{
    const auto& given = GetParam();
    const fs::path folder = kFolder;
    const auto cloud = m_base / "cloud" / folder;
    const std::string first = contents(261'171, 1);
    fs::create_directories(cloud);
    writeCloudFile((folder / "plan7.csv").string(), contents(3'000, 2));
    if (given.origin == Origin::cloud)
        writeCloudFile((folder / "report6.bin").string(), first);
    m_cloud->rescan();

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto mount = mountPath() / folder;
    ASSERT_EQ(list(mount), given.origin == Origin::cloud ? (std::set<std::string>{"plan7.csv", "report6.bin"})
                                                         : (std::set<std::string>{"plan7.csv"}))
        << linesOf(allLogs(), "run-20");
    if (given.origin != Origin::cloud) {
        ASSERT_TRUE(writeWhole(mount / "report6.bin", first)) << std::strerror(errno);
        ASSERT_TRUE(eventually([&] { return readFile(cloud / "report6.bin") == first; })) << linesOf(allLogs(), "report6");
        ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/" + folder.string() + "/") == 0; }));
    }
    if (given.origin == Origin::beforeAKill) {
        signalChild(SIGKILL);
        EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
        (void)StaleMountRepair::repair(mountPath());
        startAndWaitForMount();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(readFile(mount / "report6.bin") == first);

    if (given.savedThroughPart) {
        ASSERT_TRUE(writeWhole(mount / "report6.bin.part", contents(2'873, 3))) << std::strerror(errno);
        ASSERT_EQ(renamed(mount / "report6.bin.part", mount / "report6.bin"), 0) << std::strerror(errno);
        std::this_thread::sleep_for(800ms);
    }
    if (given.otherRemoval) {
        ASSERT_EQ(unlinked(mount / "plan7.csv"), 0) << std::strerror(errno);
        std::this_thread::sleep_for(700ms);
    }
    const std::string listingPath = "/api/v1/fs/" + folder.string();
    ASSERT_EQ(renamed(mount / "report6.bin", mount / "report6.bin.tmp"), 0) << std::strerror(errno);
    const auto aside = std::chrono::steady_clock::now();
    const auto listingsBefore = requestsTo("GET", listingPath).size();
    // The other file's batched removal reaches the cloud while report6.bin is aside.
    if (given.otherRemoval) {
        EXPECT_TRUE(eventually([&] { return !fs::exists(cloud / "plan7.csv"); }, 10s)) << linesOf(allLogs(), "plan7");
    }
    std::this_thread::sleep_until(std::max(aside + 3100ms, std::chrono::steady_clock::now() + 300ms));
    ASSERT_EQ(renamed(mount / "report6.bin.tmp", mount / "report6.bin"), 0) << std::strerror(errno);
    // The case's own condition: the folder was listed anew while report6.bin was hidden (the rename back
    // looks its temporary name up in a listing the other removal's end let go), or not at all.
    const auto listingsAside = requestsTo("GET", listingPath).size();
    EXPECT_EQ(listingsAside > listingsBefore, given.otherRemoval) << listingsAside << " listings, " << listingsBefore << " before";
    std::this_thread::sleep_for(2200ms);
    ASSERT_EQ(unlinked(mount / "report6.bin"), 0) << std::strerror(errno);

    EXPECT_TRUE(eventually([&] {
        return !fs::exists(cloud / "report6.bin") && preparedUploadsOf("/" + folder.string() + "/") == 0 && pendingDeletes().empty();
    })) << linesOf(allLogs(), "report6");
    const auto others = given.otherRemoval ? std::set<std::string>{} : std::set<std::string>{"plan7.csv"};
    EXPECT_EQ(list(cloud), others);
    EXPECT_EQ(list(mount), others);
    EXPECT_EQ(statError(mount / "report6.bin"), ENOENT);
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Origins, NameTakenBackProcessTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
