// The lock file that names its holder, with real child processes holding it: who holds it, how a holder
// is ended (SIGTERM, SIGKILL when it ignores that), that a file naming a process that holds no lock
// signals nobody, and that the lock does not pass to a program the holder executes.
#include "Platform/Process/ProcessLockFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

enum class Child { holdsLock, holdsLockIgnoringTerm, holdsLockThenExecutes, holdsNothing };

const char* kindName(Child kind)
{
    switch (kind) {
    case Child::holdsLock: return "holdsLock";
    case Child::holdsLockIgnoringTerm: return "holdsLockIgnoringTerm";
    case Child::holdsLockThenExecutes: return "holdsLockThenExecutes";
    case Child::holdsNothing: return "holdsNothing";
    }
    return "";
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class ProcessLockFileTest : public ::testing::Test {
protected:
    // A child (this test program again, see ProcessLockFileChild) that does as told and then waits for
    // signals; the parent returns once it is ready. -1 when it could not be started or never got ready.
    pid_t start(Child kind)
    {
        auto& child = *children.emplace_back(std::make_unique<ChildProcess>());
        const auto ready = folder.path() / ("ready-" + std::to_string(children.size()));
        const auto environment = environmentWith({"ORVANE_LOCK_CHILD_KIND=" + std::string(kindName(kind)),
                                                  "ORVANE_LOCK_CHILD_LOCK=" + lock.string(),
                                                  "ORVANE_LOCK_CHILD_READY=" + ready.string()});
        if (!startThisTestProgram(child, "ProcessLockFileChild.Run", environment, folder.path() / "child.out"))
            return -1;
        if (!waitFor([&] { return readAll(ready) == "ready" || !child.isRunning(); }) || readAll(ready) != "ready")
            return -1;
        return child.pid();
    }

    // How the child ended: its signal, or 0 when it exited, or -1 while it still runs.
    int endOf(pid_t pid, bool wait)
    {
        for (auto& child : children) {
            if (child->pid() != pid)
                continue;
            auto status = child->waitForExit(wait ? std::chrono::milliseconds(30s) : std::chrono::milliseconds(0));
            if (!status)
                return -1;
            return *status > 128 ? *status - 128 : 0;
        }
        return -1;
    }

    TemporaryFolder folder{"orvane-process-lock"};
    std::filesystem::path lock = folder.path() / "daemon.lock";
    std::vector<std::unique_ptr<ChildProcess>> children;  // killed with the test when still running
};

}  // namespace

TEST_F(ProcessLockFileTest, TheHolderIsNamedAndEndedWithSIGTERMOrSIGKILL)
{
    EXPECT_EQ(ProcessLockFile::holder(lock), std::nullopt);  // no file
    struct Case {
        Child kind;
        int endedBy;
    };
    for (const Case& c : {Case{Child::holdsLock, SIGTERM}, Case{Child::holdsLockIgnoringTerm, SIGKILL}}) {
        SCOPED_TRACE(c.endedBy);
        pid_t child = start(c.kind);
        ASSERT_GT(child, 0);
        EXPECT_EQ(ProcessLockFile::holder(lock), child);
        struct stat status {};
        ASSERT_EQ(::stat(lock.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        auto taken = ProcessLockFile::acquire(lock, 50ms);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error().code, EWOULDBLOCK);

        EXPECT_TRUE(ProcessLockFile::endHolder(lock, 300ms, 5s));
        EXPECT_EQ(endOf(child, true), c.endedBy);
        EXPECT_EQ(ProcessLockFile::holder(lock), std::nullopt);
        auto mine = ProcessLockFile::acquire(lock);
        ASSERT_TRUE(mine);
        // This process holding it is never signalled, and the lock stays.
        EXPECT_FALSE(ProcessLockFile::endHolder(lock, 50ms, 50ms));
        EXPECT_EQ(ProcessLockFile::holder(lock), ::getpid());
    }
}

// A file left by a holder that ended names a process id that may be anybody's by now: nobody holds the
// lock, so nothing is signalled.
TEST_F(ProcessLockFileTest, AnIdInAFileNobodyLocksSignalsNobody)
{
    pid_t bystander = start(Child::holdsNothing);
    ASSERT_GT(bystander, 0);
    std::ofstream(lock) << bystander << "\n";
    EXPECT_EQ(ProcessLockFile::holder(lock), std::nullopt);
    EXPECT_TRUE(ProcessLockFile::endHolder(lock, 100ms, 100ms));
    EXPECT_EQ(endOf(bystander, false), -1);  // still running
}

// The descriptor is closed on exec: a program the holder starts (in the daemon, the unmount tool) never
// keeps the lock, so it is free once the holder is gone.
TEST_F(ProcessLockFileTest, AProgramTheHolderExecutesDoesNotHoldTheLock)
{
    pid_t child = start(Child::holdsLockThenExecutes);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(waitFor([&] { return !ProcessLockFile::holder(lock).has_value(); }, 5s));
    EXPECT_EQ(endOf(child, false), -1);  // the program still runs, under the same id
}

// The other process of the tests above: only runs when one of them starts it. It does as its kind says,
// writes "ready" and then waits for signals (at most 30 s, then it is gone by itself).
TEST(ProcessLockFileChild, Run)
{
    const char* kindText = std::getenv("ORVANE_LOCK_CHILD_KIND");
    if (!kindText)
        GTEST_SKIP() << "runs only as the child of ProcessLockFile tests";
    const std::string kind = kindText;
    if (kind == kindName(Child::holdsLockIgnoringTerm))
        ::signal(SIGTERM, SIG_IGN);
    std::unique_ptr<ProcessLockFile> held;
    if (kind != kindName(Child::holdsNothing)) {
        auto taken = ProcessLockFile::acquire(std::getenv("ORVANE_LOCK_CHILD_LOCK"));
        ASSERT_TRUE(taken);
        held = std::move(*taken);
    }
    std::ofstream(std::getenv("ORVANE_LOCK_CHILD_READY")) << "ready";
    if (kind == kindName(Child::holdsLockThenExecutes))
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    std::this_thread::sleep_for(30s);
}
