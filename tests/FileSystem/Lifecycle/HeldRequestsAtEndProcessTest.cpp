// The real daemon ends within seconds while the service holds the requests its calls wait for: a read of
// a file never read and a listing of a folder never listed are held by the fake cloud (it never answers
// them) and a program holds a file of the drive open when the end comes, by SIGTERM (a log-out) or by the
// application's quit (its unmount request, and on its refusal the forced unmount the application runs).
// Before, the daemon's end waited for the held requests' own time-out (the URL session's 60 s here).
// And the daemon's end while the application's calls' queue is busy with another call when the daemon's
// last report (status 2, unmounted) comes: the daemon does not wait for the answer, which comes only once
// the queue is free (the daemon waited the call's 30 s receive time-out, or after a signal its own 20 s
// bound on the end, ending then with status 3).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <future>

#include <gtest/gtest.h>

#include "Common/IPC/Transport/DKIPCTransportConfiguration.h"
#include "FileSystem/Lifecycle/DaemonLaunch.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/ReadError.h"

namespace {

using namespace daemonprocess;

// The daemon keeps its default settings: each held request would wait the URL session's own time-out.
constexpr auto kHeldRequestTimeout = 60s;
// The end, from the signal or the request to the process's exit (about 3.5 s): the grace for the programs
// that hold files (3 s), the engines' stop and a loaded machine's slack; far below one held request's
// time-out.
constexpr auto kEndBound = 10s;
static_assert(kEndBound * 6 <= kHeldRequestTimeout);

enum class Ending {
    sigterm,           // the system's end of the session
    applicationsQuit,  // "filesystem_info" "unmount", then on status 3 "fusermount3 -u -z" as the application does
};

std::string toString(Ending ending) { return ending == Ending::sigterm ? "Sigterm" : "ApplicationsQuit"; }
void PrintTo(Ending ending, std::ostream* out) { *out << toString(ending); }

// Lists a folder; its error number (0: listed).
int ls(const fs::path& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return errno;
    errno = 0;
    while (::readdir(directory)) {
    }
    const int error = errno;
    ::closedir(directory);
    return error;
}

class HeldRequestsAtEndProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<Ending> {
protected:
    void TearDown() override
    {
        if (m_holder >= 0)
            ::close(m_holder);
        if (m_cloud) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        }
        DaemonProcessFixture::TearDown();
    }
    void hold(const std::string& method, const std::string& path)
    {
        fakecloud::Fault fault;
        fault.method = method;
        fault.path = path;
        fault.hold = true;  // never answered while the test runs
        m_cloud->addFault(std::move(fault));
    }
    void end(Ending ending)
    {
        if (ending == Ending::sigterm) {
            signalChild(SIGTERM);
            return;
        }
        // Repeated until the daemon answers, as the application's request reaches a subscribed daemon.
        bool refused = false;
        (void)waitFor(
            [&] {
                m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", kDriveName}});
                refused = m_application->waitForStatus(3, 200ms);
                return refused || m_application->waitForStatus(2, 0ms) || !m_child->isRunning();
            },
            kWait, 0ms);
        if (refused) {  // the application's forced unmount of a drive that refused its unmount at quit
            EXPECT_EQ(std::system(("fusermount3 -u -z '" + mountPath().string() + "'").c_str()), 0);
        }
    }

    int m_holder = -1;  // a program's open file on the drive
};

}  // namespace

TEST_P(HeldRequestsAtEndProcessTest, TheDaemonEndsWithinSecondsAndLeavesNoMount)
{
    startAndUseMount("held.txt");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(list(mountPath() / "Docs").contains("a.txt"));
    m_holder = ::open((mountPath() / "Docs/held.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(m_holder, 0) << std::strerror(errno);

    hold("GET", "/api/v1/fs-content/Docs/a.txt");
    hold("GET", "/api/v1/fs/Docs/Sub");
    auto read = std::async(std::launch::async, [file = mountPath() / "Docs/a.txt"] { return readErrorOf(file); });
    auto listing = std::async(std::launch::async, [folder = mountPath() / "Docs/Sub"] { return ls(folder); });
    ASSERT_TRUE(m_cloud->waitForHeldRequests(2, kWait)) << lastLines(allLogs(), 40);

    const auto start = std::chrono::steady_clock::now();
    end(GetParam());
    const auto status = waitForExit(kHeldRequestTimeout / 2);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(status, 0) << lastLines(allLogs(), 60);
    RecordProperty("endMilliseconds", static_cast<int>(elapsed.count()));
    EXPECT_LT(elapsed, kEndBound) << "the daemon ended " << elapsed.count() << " ms after the end began\n"
                                  << lastLines(allLogs(), 60);
    // The calls waiting for the held requests have had their answer: an error, not the service's.
    ASSERT_EQ(read.wait_for(kWait), std::future_status::ready);
    ASSERT_EQ(listing.wait_for(kWait), std::future_status::ready);
    EXPECT_NE(read.get(), 0);
    EXPECT_NE(listing.get(), 0);
    ::close(m_holder);
    m_holder = -1;
    EXPECT_FALSE(isMounted());
}

INSTANTIATE_TEST_SUITE_P(Ends, HeldRequestsAtEndProcessTest,
                         ::testing::Values(Ending::sigterm, Ending::applicationsQuit),
                         [](const auto& info) { return toString(info.param); });

// The application's answer to the daemon's last report is held: the application runs its calls one at a
// time, and another call keeps its queue busy (as a file manager's question that waits for a stopped
// service did).
using UnansweredUnmountReportProcessTest = HeldRequestsAtEndProcessTest;

TEST_P(UnansweredUnmountReportProcessTest, TheDaemonEndsSoonAfterItsReport)
{
    // What the daemon waited for the answer: the call's receive time-out, or after a signal its own bound
    // on the end when that comes first.
    constexpr auto kAnswerHold = std::min<std::chrono::milliseconds>(DKIPCTransportConfiguration::kDefaultReceiveTimeout,
                                                                     daemonlifecycle::DaemonLaunch::kShutdownTimeout);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    m_application->holdCallsFromStatus(2);

    const auto start = std::chrono::steady_clock::now();
    end(GetParam());
    const auto status = waitForExit(kAnswerHold * 2);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(status) << "the daemon still ran " << elapsed.count() << " ms after the end began\n" << lastLines(allLogs(), 40);
    EXPECT_EQ(*status, 0) << lastLines(allLogs(), 40);
    EXPECT_TRUE(m_application->waitForStatus(2, 0ms)) << "the report was not sent";
    RecordProperty("endMilliseconds", static_cast<int>(elapsed.count()));
    EXPECT_LT(elapsed, kAnswerHold / 3) << "the daemon ended " << elapsed.count() << " ms after the end began\n"
                                        << lastLines(allLogs(), 40);
    EXPECT_FALSE(isMounted());
}

INSTANTIATE_TEST_SUITE_P(Ends, UnansweredUnmountReportProcessTest,
                         ::testing::Values(Ending::sigterm, Ending::applicationsQuit),
                         [](const auto& info) { return toString(info.param); });
