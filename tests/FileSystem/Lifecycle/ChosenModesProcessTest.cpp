// The modes a copy program sets, through a real mount of the daemon over the fake cloud: a tree written
// as `rsync -a` writes it (each file under a temporary name, given its mode, dated and renamed; each
// folder given its mode at the end) shows those modes afterwards, so that a second `rsync -a` finds no
// file to change; an execute bit is not kept.
#include <sys/stat.h>
#include <sys/time.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/ChildProcesses.h"

namespace {

using namespace daemonprocess;

class ChosenModesProcessTest : public DaemonProcessFixture {
protected:
    static std::uint32_t modeOf(const fs::path& path)
    {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
    // What rsync's receiver does for one file: a temporary name beside it, its bytes, fchmod to the
    // source's mode, the source's date, the rename.
    static bool writeAsRsyncDoes(const fs::path& file, const std::string& contents, mode_t mode)
    {
        const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".Xa1b2c");
        const int descriptor = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0)
            return false;
        bool written = ::write(descriptor, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()) &&
                       ::fchmod(descriptor, mode) == 0;
        written = ::close(descriptor) == 0 && written;
        const struct timeval times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
        return written && ::utimes(temporary.c_str(), times) == 0 && ::rename(temporary.c_str(), file.c_str()) == 0;
    }
    // `rsync -a --itemize-changes source/ destination/`: what it changed, one item a line ("<failed>"
    // when it did not end in time, or with an error).
    std::string rsync(const fs::path& source, const fs::path& destination)
    {
        const fs::path output = m_base / "rsync.out";
        ChildProcess run("/bin/sh", {"-c", "rsync -a --itemize-changes \"$1\"/ \"$2\"/ >\"$3\" 2>&1; echo \"exit $?\"", "sh",
                                     source.string(), destination.string(), output.string()});
        const auto status = run.waitForLineStartingWith("exit ", 3 * kWait);  // a busy machine slows each call
        if (status != "exit 0")
            return "<failed: " + status.value_or("no end") + "> " + readFile(output);
        return readFile(output);
    }
};

}  // namespace

TEST_F(ChosenModesProcessTest, ATreeWrittenAsRsyncDoesShowsTheModesItWasGiven)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path tree = mountPath() / "Docs/Tree";
    ASSERT_EQ(::mkdir(tree.c_str(), 0700), 0) << errno;
    ASSERT_EQ(::mkdir((tree / "sub").c_str(), 0700), 0) << errno;
    struct Case {
        const char* file;
        mode_t given;
        std::uint32_t shown;
    };
    const std::vector<Case> cases{
        {"a.txt", 0644, 0644},
        {"sub/b.txt", 0664, 0664},
        {"sub/key", 0600, 0600},
        {"run.sh", 0755, 0644},  // no file on the drive is a program
    };
    for (const auto& test : cases)
        ASSERT_TRUE(writeAsRsyncDoes(tree / test.file, std::string("bytes of ") + test.file, test.given))
            << test.file << ": " << errno;
    ASSERT_EQ(::chmod((tree / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(tree.c_str(), 0775), 0);
    for (const auto& test : cases)
        EXPECT_EQ(modeOf(tree / test.file), test.shown) << test.file;
    EXPECT_EQ(modeOf(tree / "sub"), 0755u);
    EXPECT_EQ(modeOf(tree), 0775u);

    // The modes stay once the files are the cloud's, and go with a renamed folder.
    ASSERT_TRUE(eventually([&] {
        for (const auto& test : cases)
            if (!fs::exists(m_base / "cloud/Docs/Tree" / test.file))
                return false;
        return handOffJournal().empty();
    })) << lastLines(allLogs(), 40);
    ASSERT_EQ(::rename(tree.c_str(), (mountPath() / "Docs/Moved").c_str()), 0) << errno;
    for (const auto& test : cases)
        EXPECT_EQ(modeOf(mountPath() / "Docs/Moved" / test.file), test.shown) << test.file;
    EXPECT_EQ(modeOf(mountPath() / "Docs/Moved/sub"), 0755u);
    endDaemon();
}

// The user's own case: `rsync -a` of a tree onto the drive, and the same again, which finds no file to
// change.
TEST_F(ChosenModesProcessTest, ASecondRsyncOfTheSameTreeChangesNothing)
{
    const fs::path source = m_base / "source";
    fs::create_directories(source / "sub/deeper");
    struct File {
        const char* name;
        fs::perms mode;
    };
    for (const auto& [name, mode] : {File{"a.txt", fs::perms(0644)}, File{"sub/b.txt", fs::perms(0664)},
                                     File{"sub/deeper/key", fs::perms(0600)}, File{"sub/deeper/c.md", fs::perms(0644)}}) {
        std::ofstream(source / name, std::ios::binary) << "bytes of " << name;
        fs::permissions(source / name, mode);
    }
    fs::permissions(source / "sub", fs::perms(0775));
    fs::permissions(source / "sub/deeper", fs::perms(0755));
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path destination = mountPath() / "Docs/Synced";

    const auto first = rsync(source, destination);
    ASSERT_EQ(first.find("<failed"), std::string::npos) << first;
    EXPECT_NE(first.find("sub/deeper/key"), std::string::npos) << first;
    // A folder shows the cloud's date, which the drive does not let a program set: rsync sets the folders'
    // dates again (".d..t......"), and nothing else.
    std::istringstream second(rsync(source, destination));
    std::vector<std::string> changed;
    for (std::string line; std::getline(second, line);)
        if (!line.starts_with(".d..t...... "))
            changed.push_back(line);
    EXPECT_TRUE(changed.empty()) << "the second run changed " << testing::PrintToString(changed);
    endDaemon();
}
