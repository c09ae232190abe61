// The lock file that names its holder, with real child processes holding it: who holds it, how a holder
// is ended (SIGTERM, SIGKILL when it ignores that), that a file naming a process that holds no lock
// signals nobody, and that the lock does not pass to a program the holder executes.
#include "Platform/Process/ProcessLockFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

enum class Child { holdsLock, holdsLockIgnoringTerm, holdsLockThenExecutes, holdsNothing };

class ProcessLockFileTest : public ::testing::Test {
protected:
    // A child that does as told and then waits for signals; the parent returns once it is ready.
    pid_t start(Child kind)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            if (kind == Child::holdsLockIgnoringTerm)
                ::signal(SIGTERM, SIG_IGN);
            std::unique_ptr<ProcessLockFile> held;
            if (kind != Child::holdsNothing) {
                auto taken = ProcessLockFile::acquire(lock);
                if (!taken)
                    ::_exit(3);
                held = std::move(*taken);
            }
            (void)!::write(ready[1], "r", 1);
            if (kind == Child::holdsLockThenExecutes)
                ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            for (int i = 0; i < 300; ++i)
                ::usleep(100000);  // at most 30 s, then gone by itself
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (pid > 0)
            children.push_back(pid);
        return byte == 'r' ? pid : -1;
    }

    // How the child ended: its signal, or 0 when it exited, or -1 while it still runs.
    int endOf(pid_t pid, bool wait)
    {
        int status = 0;
        if (::waitpid(pid, &status, wait ? 0 : WNOHANG) != pid)
            return -1;
        std::erase(children, pid);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    void TearDown() override
    {
        for (pid_t pid : children) {
            if (pid > 0)
                ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    TemporaryFolder folder{"orvane-process-lock"};
    std::filesystem::path lock = folder.path() / "daemon.lock";
    std::vector<pid_t> children;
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
