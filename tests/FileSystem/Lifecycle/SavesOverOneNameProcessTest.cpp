// Two saves renamed over one name a moment apart, each through a temporary name of its own, and the daemon
// killed before either was sent: through the real daemon's mount over the fake cloud, the next start sends
// the file's versions in the order of the renames, so the cloud ends with the file renamed last, as the
// mount shows it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

// `size` bytes whose values depend on `seed`: two saves that differ everywhere.
std::string save(size_t size, int seed)
{
    std::string contents(size, '\0');
    for (size_t index = 0; index < contents.size(); ++index)
        contents[index] = static_cast<char>((index * 131 + static_cast<size_t>(seed) * 17) % 251);
    return contents;
}

// The modification time stat(2) gives, in milliseconds (the upload database keeps them so); -1 when it fails.
long long modifiedMilliseconds(const fs::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    return static_cast<long long>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

int renamed(const fs::path& from, const fs::path& to)
{
    errno = 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

class SavesOverOneNameProcessTest : public DaemonProcessFixture {};

// The user's case: in a shared folder two programs save b3.bin, each through its own temporary name
// (b3.bin.1.tmp, 496,018 bytes, written first; b3.bin.2.tmp, 3,083 bytes, written a few milliseconds
// later). The second is renamed over b3.bin first, and its version is taken into the upload cache at
// once; the first is renamed over it right after, so the mount reads the first save. The file is renamed
// to data4.bin, and the daemon is killed within the uploads' readiness delay (nothing sent). After the
// drive is connected again, the cloud must end with the first save, renamed last, and not with the
// second one, whose file was only written later.
TEST_F(SavesOverOneNameProcessTest, TheCloudEndsWithTheFileRenamedLastAfterAKill)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = "Docs/run-8/shared/img7";
    ASSERT_TRUE(fs::create_directories(mountPath() / folder));
    ASSERT_TRUE(eventually([&] { return fs::is_directory(m_base / "cloud" / folder); }));
    // Should a version's readiness come before the kill (a slow machine), its upload is held unanswered:
    // what reaches the cloud is only what the next start sends.
    fakecloud::Fault sent;
    sent.method = "POST", sent.path = "/api/v1/fs-content*", sent.hold = true;
    m_cloud->addFault(sent);

    const auto mount = mountPath() / folder;
    const std::string first = save(496'018, 1);
    const std::string second = save(3'083, 2);
    ASSERT_TRUE(writeWhole(mount / "b3.bin.1.tmp", first)) << std::strerror(errno);
    ASSERT_TRUE(writeWhole(mount / "b3.bin.2.tmp", second)) << std::strerror(errno);
    // Written in that order: the first save's file is the older one.
    ASSERT_LT(modifiedMilliseconds(mount / "b3.bin.1.tmp"), modifiedMilliseconds(mount / "b3.bin.2.tmp"));

    ASSERT_EQ(renamed(mount / "b3.bin.2.tmp", mount / "b3.bin"), 0) << std::strerror(errno);
    // The second save's version is in the upload cache before the first save takes the name (2 ms before,
    // in the user's case).
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/" + (folder / "b3.bin").string()) == 1; }))
        << lastLines(allLogs(), 30);
    ASSERT_EQ(renamed(mount / "b3.bin.1.tmp", mount / "b3.bin"), 0) << std::strerror(errno);
    EXPECT_TRUE(readFile(mount / "b3.bin") == first) << readFile(mount / "b3.bin").size();
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/" + (folder / "b3.bin").string()) == 2; }))
        << lastLines(allLogs(), 30);
    ASSERT_EQ(renamed(mount / "b3.bin", mount / "data4.bin"), 0) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return preparedUploadsOf("/" + (folder / "data4.bin").string()) == 2; }))
        << lastLines(allLogs(), 30);

    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    (void)StaleMountRepair::repair(mountPath());
    ASSERT_TRUE(uploadsOf("/" + (folder / "data4.bin").string()).empty() && uploadsOf("/" + (folder / "b3.bin").string()).empty())
        << "a version was sent before the kill: the machine took longer than the readiness delay";
    m_cloud->clearFaults();

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // The start is done once nothing of the folder waits any more.
    EXPECT_TRUE(eventually([&] { return preparedUploadsOf("/" + folder.string() + "/") == 0 && handOffJournal().empty(); }))
        << linesOf(allLogs(), "data4");
    const auto cloud = m_base / "cloud" / folder;
    EXPECT_EQ(readFile(cloud / "data4.bin").size(), first.size()) << linesOf(allLogs(), "data4");
    EXPECT_TRUE(readFile(cloud / "data4.bin") == first);
    EXPECT_EQ(list(cloud), (std::set<std::string>{"data4.bin"}));
    EXPECT_EQ(list(mount), (std::set<std::string>{"data4.bin"}));
    EXPECT_TRUE(readFile(mount / "data4.bin") == first) << readFile(mount / "data4.bin").size();
    endDaemon();
}

}  // namespace
