// Randomized everyday work on the real drive: workers (RandomizedWorker.h) write, save, rename and remove
// through the daemon's mount over the fake cloud while faults come at random moments (a kill -9 of the
// daemon and a new start, a stop and a start, the cloud stalled, its answers held and let go out of order
// or sent late, the daemon's data folder full for a moment, the network gone and back: the test then runs
// in a network namespace of its own whose one interface loses its address, as a laptop off its network).
// Once the drive is idle by its own records (no upload hand-off, no removal pending, no change sent for a
// while), what the mount and the cloud's folder hold is compared with the model of what the drive
// acknowledged (RandomizedWorkModel.h), and again after a stop and a start. The drive promises no crash
// window: every close, unlink, rmdir and rename that answered success holds after a kill -9, however
// short before it. A failure prints the seed, what was wrong, the calls and faults that touched the wrong
// names, and where the whole sequence was written; SEED=<n> runs that seed again (the same calls as long
// as the drive answers the same), RANDOM_WORK_SECONDS, RANDOM_WORK_WORKERS and RANDOM_WORK_SEEDS run longer,
// with more workers or more seeds one after the other (README.md).
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/RandomizedWorkCheck.h"
#include "tests/FileSystem/Lifecycle/RandomizedWorker.h"
#include "tests/FileSystem/Lifecycle/RandomizedWorkModel.h"
#include "tests/FileSystem/Lifecycle/SmallDiskProcessFixture.h"

namespace {

using namespace daemonprocess;
using namespace randomwork;

// The faults a case lets come, as bits.
enum FaultBits : unsigned {
    kKills = 1,        // kill -9 of the daemon, then a start
    kStops = 2,        // SIGTERM (the log-out's end), then a start
    kStalls = 4,       // every request held for some seconds
    kOutOfOrder = 8,   // file-system requests held a moment, then let go in a shuffled order
    kLateAnswers = 16, // file-system requests carried out at once and answered late
    kFullDisk = 32,    // the daemon's data folder (databases, cache copies, uploads) full for some seconds
    kNetworkGone = 64  // the network interface's only address gone for some seconds, then back
};

struct RandomCase {
    const char* name;
    std::uint64_t seed;
    unsigned faults;
};

void PrintTo(const RandomCase& test, std::ostream* out) { *out << test.name << " (seed " << test.seed << ")"; }

// The drive's pace, which the idle check and the fault times are measured against.
constexpr auto kReadinessDelay = 3s;  // an upload starts this long after the last close
constexpr auto kQuiet = 2 * kReadinessDelay + 1s;  // no change sent this long: nothing waits to be sent
constexpr auto kIdleBound = 60s;        // for the drive to be idle after the work (a loaded machine)
constexpr auto kSettleBound = 30s;      // then for the cloud and the mount to agree with the model
constexpr auto kDefaultWork = 30s;
constexpr auto kDaemonBound = 120s;     // for a start or a stop of the daemon on a loaded machine
constexpr int kDefaultWorkers = 4;
// The data folder's disk in the cases that fill it: room for the run's cache copies and uploads.
constexpr std::uint64_t kDataDiskBytes = 256ull * 1024 * 1024;
// The cases whose network goes: the one interface of the test's network namespace (a pair of linked ends,
// both up) and its only address, global in scope, so that the interface table shows a network. The fake
// cloud and the application answer on loopback and through files, which stay.
constexpr const char* kNetworkAddress = "10.77.0.1/24";
constexpr const char* kNetworkInterface = "orv0";
constexpr auto kOfflineBound = 30s;  // for the drive to notice the network's loss (a loaded machine)

bool runCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
bool setNetworkAddress(bool present)
{
    return runCommand(std::string("ip addr ") + (present ? "add " : "del ") + kNetworkAddress + " dev " + kNetworkInterface);
}

std::optional<long> environmentNumber(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::strtol(value, nullptr, 10);
}

class RandomizedWorkProcessTest : public SmallDiskProcessFixture, public ::testing::WithParamInterface<RandomCase> {
protected:
    void SetUp() override
    {
        // The process alone in a network namespace: the cloud, the daemon and every thread started from
        // here on join it.
        if (GetParam().faults & kNetworkGone) {
            if (::unshare(CLONE_NEWNET) != 0)
                GTEST_SKIP() << "needs a network namespace (root): " << std::strerror(errno);
            ASSERT_TRUE(runCommand("ip link set lo up"));
            ASSERT_TRUE(runCommand(std::string("ip link add ") + kNetworkInterface + " type veth peer name orv1"));
            ASSERT_TRUE(runCommand(std::string("ip link set ") + kNetworkInterface + " up && ip link set orv1 up"));
            ASSERT_TRUE(setNetworkAddress(true));
        }
        SmallDiskProcessFixture::SetUp();
        // The data folder on a disk of its own in the cases that fill it.
        if (!HasFatalFailure() && (GetParam().faults & kFullDisk))
            mountSmallDisk(kDataDiskBytes);
    }

    // Idle by the drive's own records: nothing handed to the uploads unfinished, no removal pending, and no
    // change sent to the cloud for kQuiet.
    bool waitForIdle()
    {
        auto changes = m_cloud->changeRequestCount();
        auto quietSince = std::chrono::steady_clock::now();
        return waitFor(
            [&] {
                m_cloud->clearRequests();  // nothing here reads them; uploads' bodies add up
                if (auto now = m_cloud->changeRequestCount(); now != changes) {
                    changes = now;
                    quietSince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - quietSince >= kQuiet && handOffJournal().empty() && pendingDeletes().empty();
            },
            kIdleBound, 250ms);
    }

    // What the mount or the cloud's folder holds that the model does not, or lacks: path -> what.
    std::map<std::string, std::string> differences(const std::string& root)
    {
        return randomwork::differences(*m_shared, mountPath(), m_base / "cloud", root);
    }

    // Polls the comparison until it holds or the bound passes; what stays wrong.
    std::map<std::string, std::string> settledDifferences(const std::string& root)
    {
        std::map<std::string, std::string> wrong;
        waitFor([&] { return (wrong = differences(root)).empty(); }, kSettleBound, 1s);
        return wrong;
    }

    std::string window(const std::set<std::string>& wrongPaths, std::set<std::string>& actors) const
    {
        return randomwork::window(*m_shared, wrongPaths, actors);
    }
    std::string describe(const WorkLog::Entry& entry) const { return randomwork::describe(*m_shared, entry); }

    void note(const std::string& text) { m_shared->log.note("faults", text); }

    // The network gone for `length`, then back; false when the drive did not come online again. The
    // workers' calls from the loss until the drive takes changes again may fail (ENETUNREACH, or ENOENT
    // for the names the offline drive hides), and contradict nothing.
    bool networkGoneAndBack(std::chrono::milliseconds length)
    {
        m_shared->networkGone = true;
        ++m_shared->networkCuts;
        note("the network is gone for " + std::to_string(length.count()) + " ms");
        if (!setNetworkAddress(false))
            note("the network's address could not be taken away");
        // Offline the drive lists only the offline folders: the run's folder goes from the mount.
        const bool noticed = waitFor(
            [&] {
                struct stat status {};
                return ::lstat((mountPath() / m_shared->root).c_str(), &status) != 0 && errno == ENOENT;
            },
            kOfflineBound, 50ms);
        if (noticed)
            note("the drive is offline");
        else
            m_shared->addFinding(m_shared->log.begin("faults", "the network's loss", {}),
                                 "the drive did not go offline within " + std::to_string(kOfflineBound.count()) + " s");
        (void)sleepUnlessStopping(length);
        if (!setNetworkAddress(true))
            note("the network's address could not be put back");
        note("the network is back");
        const bool online = waitForOnline();
        note(online ? "the drive takes changes again" : "the drive did not take changes again");
        m_shared->networkGone = false;
        return online;
    }
    // Until the drive takes a change again (a folder made and removed beside the run's folder, outside
    // what the check compares) and the run's folders answer again.
    bool waitForOnline()
    {
        const auto probe = mountPath() / (parentOf(m_shared->root) + "/online-probe");
        std::vector<fs::path> folders;
        for (const auto& [path, node] : m_shared->model.snapshot().nodes)
            if (node.kind == Node::Kind::folder && parentOf(path) == m_shared->root)
                folders.push_back(mountPath() / path);
        folders.push_back(mountPath() / m_shared->root);
        return waitFor(
            [&] {
                if (::mkdir(probe.c_str(), 0755) != 0 && errno != EEXIST)
                    return false;
                (void)::rmdir(probe.c_str());
                for (const auto& folder : folders) {
                    struct stat status {};
                    if (::lstat(folder.c_str(), &status) != 0)
                        return false;
                }
                return true;
            },
            kDaemonBound, 100ms);
    }

    // Starts the daemon and waits for its mount (the fixture's own wait is too short for a machine busy at
    // several times its processors); false when it does not come.
    bool startDaemon()
    {
        const auto mountedBefore = mountedCount(m_application->calls());
        startChild(arguments());
        if (HasFatalFailure())
            return false;
        return m_application->waitFor([&](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) > mountedBefore; },
                                      kDaemonBound) &&
               isMounted();
    }
    // Again after a kill or a stop: what never reaches the cloud is unsettled (no promise covers it).
    bool startAgain()
    {
        if (!startDaemon())
            return false;
        m_shared->model.unsettleLocalOnlyFiles();
        return true;
    }
    // SIGTERM, as the system ends the daemon at a log-out; false when it did not end cleanly in time.
    bool stopDaemon()
    {
        signalChild(SIGTERM);
        if (waitForExit(kDaemonBound) == 0)
            return true;
        stopChild();
        return false;
    }

    bool killAndStart()
    {
        m_shared->daemonDown = true;
        ++m_shared->kills;
        note("kill -9 of the daemon");
        signalChild(SIGKILL);
        EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
        // What the cloud held of the killed daemon's requests is carried out before the next daemon sends
        // anything: a request of a process long gone that lands after its successor's newer ones is no
        // fault any client could mend. The cloud's fault ends with the kill.
        if (!m_cloud->heldRequests().empty() || m_cloudFaulted) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
            (void)waitFor([&] { return m_cloud->heldRequests().empty(); }, kWait, 50ms);
            note("the cloud carried out the requests it held and answers at once again");
        }
        const bool drained = m_shared->gate.close(kWait * 2);
        note(drained ? "workers held; the drive started again" : "calls still in flight 60 s after the kill");
        const bool started = startAgain();
        m_shared->daemonDown = false;
        note(started ? "mounted again" : "the drive did not mount again");
        m_shared->gate.open();
        return started;
    }
    bool stopAndStart()
    {
        (void)m_shared->gate.close(kWait * 4);
        note("SIGTERM of the daemon (a log-out), then a start");
        m_shared->daemonDown = true;
        if (!stopDaemon())
            m_shared->addFinding(m_shared->log.begin("faults", "SIGTERM", {}), "the daemon did not end cleanly");
        const bool started = startAgain();
        m_shared->daemonDown = false;
        note(started ? "mounted again" : "the drive did not mount again");
        m_shared->gate.open();
        return started;
    }

    // Waits on the run's end or the time; false when the run ends first.
    bool sleepUnlessStopping(std::chrono::milliseconds time) const
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until && !m_shared->stopping) {
            m_cloud->clearRequests();  // nothing here reads them; uploads' bodies add up
            std::this_thread::sleep_for(100ms);
        }
        return !m_shared->stopping;
    }

    // The faults of the case at random moments until the deadline; false when the drive did not come back.
    bool injectFaults(unsigned faults, std::uint64_t seed, std::chrono::steady_clock::time_point deadline)
    {
        std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15ull);
        auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<unsigned> kinds;
        for (unsigned bit : {kKills, kStops, kStalls, kOutOfOrder, kLateAnswers, kFullDisk, kNetworkGone})
            if (faults & bit)
                kinds.push_back(bit);
        if (kinds.empty()) {
            while (std::chrono::steady_clock::now() < deadline && sleepUnlessStopping(1s)) {
            }
            return true;
        }
        while (sleepUnlessStopping(std::chrono::milliseconds(between(5000, 14000))) && std::chrono::steady_clock::now() + 5s < deadline) {
            const unsigned kind = kinds[static_cast<size_t>(between(0, static_cast<int>(kinds.size()) - 1))];
            // With kills among the faults, one also comes in the middle of a cloud's fault at times.
            const bool killMidway = (faults & kKills) && kind != kKills && kind != kStops && kind != kNetworkGone && between(0, 2) == 0;
            bool running = true;
            if (kind == kKills) {
                // Half of the kills come within a second after a removal answered: the drive promises no
                // window for those either.
                if (between(0, 1) == 0) {
                    const auto removals = m_shared->removals.load();
                    (void)waitFor([&] { return m_shared->removals != removals || m_shared->stopping; }, 8s, 10ms);
                    (void)sleepUnlessStopping(std::chrono::milliseconds(between(0, 1000)));
                }
                running = killAndStart();
            } else if (kind == kStops) {
                running = stopAndStart();
            } else if (kind == kStalls) {
                const auto length = std::chrono::milliseconds(between(2000, 8000));
                note("the cloud stalls for " + std::to_string(length.count()) + " ms");
                fakecloud::Fault stall;
                stall.path = "*";
                stall.holdFor = length;
                m_cloud->addFault(stall);
                m_cloudFaulted = true;
                (void)sleepUnlessStopping(length / 2);
                if (killMidway)
                    running = killAndStart();
                (void)sleepUnlessStopping(length / 2);
                m_cloud->clearFaults();
                m_cloud->releaseHeldRequests();
                note("the cloud answers again");
            } else if (kind == kOutOfOrder) {
                note("the cloud holds its file-system requests");
                fakecloud::Fault hold;
                hold.path = "/api/v1/fs*";
                hold.hold = true;
                m_cloud->addFault(hold);
                m_cloudFaulted = true;
                (void)m_cloud->waitForHeldRequests(static_cast<size_t>(between(2, 6)), std::chrono::milliseconds(between(1000, 4000)));
                m_cloud->clearFaults();
                if (killMidway)
                    running = killAndStart();
                auto released = m_cloud->releaseHeldRequestsOutOfOrder(random(), std::chrono::milliseconds(between(50, 400)));
                m_cloud->releaseHeldRequests();
                std::string order;
                for (const auto& request : released)
                    order += " " + request.method + " " + request.path + ";";
                note("the cloud let its held requests go in this order:" + order);
            } else if (kind == kNetworkGone) {
                running = networkGoneAndBack(std::chrono::milliseconds(between(2000, 9000)));
            } else if (kind == kFullDisk) {
                const auto length = std::chrono::milliseconds(between(2000, 6000));
                note("the data folder's disk is full for " + std::to_string(length.count()) + " ms");
                m_shared->diskFull = true;
                ++m_shared->diskFills;
                if (!m_disk->fill())
                    note("the disk could not be filled");
                (void)sleepUnlessStopping(length);
                m_disk->free();
                m_shared->diskFull = false;
                note("the data folder's disk has room again");
            } else {
                const auto late = std::chrono::milliseconds(between(300, 2500));
                const auto length = std::chrono::milliseconds(between(3000, 9000));
                note("the cloud answers " + std::to_string(late.count()) + " ms late for " + std::to_string(length.count()) + " ms");
                fakecloud::Fault slow;
                slow.path = "/api/v1/fs*";
                slow.answerDelay = late;
                m_cloud->addFault(slow);
                m_cloudFaulted = true;
                (void)sleepUnlessStopping(length / 2);
                if (killMidway)
                    running = killAndStart();
                (void)sleepUnlessStopping(length / 2);
                m_cloud->clearFaults();
                note("the cloud answers at once again");
            }
            m_cloud->clearRequests();
            m_cloudFaulted = false;
            if (!running)
                return false;
        }
        return true;
    }

    // One seed's run: setup, work and faults, the check, a stop and a start, the check again. Returns the
    // report of what was wrong (empty: all held).
    std::string runSeed(std::uint64_t seed, unsigned faults, int workers, std::chrono::seconds work)
    {
        m_shared = std::make_unique<WorkShared>();
        m_shared->mount = mountPath();
        const auto deadline = std::chrono::steady_clock::now() + work;
        std::vector<std::thread> threads;
        if (auto failed = startSeedsWork(*m_shared, seed, workers, deadline, threads); !failed.empty())
            return failed;
        const std::string root = m_shared->root;
        const bool running = injectFaults(faults, seed, deadline);
        if (!running)
            m_shared->stopping = true;
        for (auto& thread : threads)
            thread.join();
        std::string report;
        auto addFindings = [&](const std::string& when, const std::map<std::string, std::string>& wrong) {
            for (const auto& [path, what] : wrong)
                report += "  " + path + ": " + what + "(" + when + ")\n";
        };
        std::set<std::string> wrongPaths;
        if (!running) {
            report += "  the drive did not mount again after a fault\n";
        } else {
            m_shared->log.note("check", "the work ended; waiting for the drive to be idle");
            const bool idle = waitForIdle();
            m_shared->log.note("check", idle ? "the drive is idle" : "the drive is not idle");
            if (!idle)
                report += notIdleReport(handOffJournal(), pendingDeletes().size(), kIdleBound, wrongPaths);
            auto wrong = settledDifferences(root);
            addFindings(idle ? "once idle" : "not idle", wrong);
            for (const auto& [path, what] : wrong)
                wrongPaths.insert(path);
            // A drive that did not settle is reported already: the stop and the start are left out.
            if (idle) {
                m_shared->log.note("check", "a stop and a start of the drive");
                if (!stopDaemon())
                    report += "  the daemon did not end cleanly at SIGTERM\n";
                if (!startAgain()) {
                    report += "  the drive did not mount again for the last check\n";
                } else {
                    (void)waitForIdle();
                    auto after = settledDifferences(root);
                    for (const auto& [path, what] : wrong)
                        after.erase(path);
                    addFindings("after a stop and a start", after);
                    for (const auto& [path, what] : after)
                        wrongPaths.insert(path);
                }
            }
        }
        const auto entries = m_shared->log.entries();
        {
            std::map<int, int> errors;
            int calls = 0;
            for (const auto& entry : entries)
                if (entry.actor != "faults" && entry.actor != "check") {
                    ++calls;
                    if (entry.error != 0)
                        ++errors[entry.error];
                }
            std::string counted;
            for (const auto& [error, count] : errors)
                counted += " " + std::to_string(count) + " " + strerrorname_np(error);
            std::map<std::string, int> faultsMet;
            for (const auto& entry : entries)
                for (const char* start : {"kill -9", "SIGTERM", "the cloud stalls", "the cloud holds", "the cloud answers ",
                                          "the data folder's disk is full", "the network is gone", "the drive is offline"})
                    if (entry.actor == "faults" && entry.text.starts_with(start) && entry.text.find("again") == std::string::npos)
                        ++faultsMet[start];
            std::string faultsText;
            for (const auto& [start, count] : faultsMet)
                faultsText += "; " + std::to_string(count) + " × " + start;
            std::cout << "[ random   ] SEED=" << seed << ": " << calls << " calls; errors:" << (counted.empty() ? " none" : counted)
                      << faultsText << std::endl;
        }
        {
            std::lock_guard lock(m_shared->findingsMutex);
            for (const auto& [entry, what] : m_shared->findings) {
                report += "  " + describe(entries[entry]) + ": " + what + "\n";
                wrongPaths.insert(entries[entry].paths.begin(), entries[entry].paths.end());
            }
        }
        // The whole sequence goes to a file that outlives the test's folder: a failed seed's, or every seed's
        // with RANDOM_WORK_KEEP_LOG set.
        const bool keep = std::getenv("RANDOM_WORK_KEEP_LOG") != nullptr;
        if (report.empty() && !keep)
            return {};
        const auto sequence = fs::temp_directory_path() / ("orvane-random-work-seed-" + std::to_string(seed) + ".log");
        {
            std::ofstream file(sequence);
            for (const auto& entry : entries)
                file << describe(entry) << "\n";
        }
        if (report.empty())
            return {};
        // The daemons' own logs of a failed seed, to follow what the drive made of those calls.
        const auto daemonLogs = fs::temp_directory_path() / ("orvane-random-work-seed-" + std::to_string(seed) + "-daemon.log");
        std::ofstream(daemonLogs) << allLogs();
        std::set<std::string> actors;
        std::string calls = window(wrongPaths, actors);
        std::string workersNamed;
        for (const auto& actor : actors)
            workersNamed += " " + actor;
        return "SEED=" + std::to_string(seed) + " failed (" + std::to_string(workers) + " workers, " + std::to_string(work.count()) +
               " s of work, " + std::to_string(entries.size()) + " calls and faults):\n" + report +
               "The calls that touched those names (and every fault):\n" + calls + "Workers in it:" + workersNamed +
               " (RANDOM_WORK_WORKERS=n keeps the sequences of w0..w(n-1))\nThe whole sequence: " + sequence.string() + "\nThe daemons' logs: " + daemonLogs.string() + "\n";
    }

    std::unique_ptr<WorkShared> m_shared;
    bool m_cloudFaulted = false;  // a fault of the cloud is on (the faults' thread only)
};

TEST_P(RandomizedWorkProcessTest, EveryAcknowledgedCallHoldsInTheCloudAndTheMount)
{
    const auto& test = GetParam();
    const auto firstSeed = static_cast<std::uint64_t>(environmentNumber("SEED").value_or(static_cast<long>(test.seed)));
    const auto seeds = environmentNumber("RANDOM_WORK_SEEDS").value_or(1);
    const int workers = static_cast<int>(environmentNumber("RANDOM_WORK_WORKERS").value_or(kDefaultWorkers));
    const auto work = std::chrono::seconds(environmentNumber("RANDOM_WORK_SECONDS").value_or(kDefaultWork.count()));
    ASSERT_TRUE(startDaemon()) << lastLines(allLogs(), 40);
    for (long index = 0; index < seeds; ++index) {
        const auto seed = firstSeed + static_cast<std::uint64_t>(index);
        std::cout << "[ random   ] " << test.name << ": SEED=" << seed << ", " << workers << " workers, " << work.count() << " s" << std::endl;
        auto report = runSeed(seed, test.faults, workers, work);
        ASSERT_TRUE(report.empty()) << report << "Run it again: SEED=" << seed << " RANDOM_WORK_WORKERS=" << workers
                                    << " RANDOM_WORK_SECONDS=" << work.count() << " ctest -R 'RandomizedWork.*" << test.name << "'";
    }
    EXPECT_TRUE(stopDaemon()) << lastLines(allLogs(), 40);
}

// The seeds met each of the faults these checks were built on when its mend was put back: the rename
// after two saves and the names left after removals (NoFaults), the removals a kill -9 undid (KillNine),
// a folder whose new file was removed while the stalled service held its upload answering rmdir
// "Directory not empty" (StallingCloud, half of its runs). The network gone and back needs a network
// namespace (root), and skips without one.
const RandomCase kCases[] = {
    {"NoFaults", 2, 0},
    {"KillNine", 7, kKills},
    {"NetworkGone", 6, kNetworkGone},
    {"StallingCloud", 3, kStalls | kOutOfOrder | kLateAnswers},
};
INSTANTIATE_TEST_SUITE_P(RandomizedWork, RandomizedWorkProcessTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
// Run by hand (--gtest_also_run_disabled_tests) until what they still meet is mended: a file saved twice, or a file
// just written, before a kill -9 and renamed as the drive mounts again can end under its old name; with
// the data folder's disk full at times, a file rewritten twice within a moment while the disk is full and then
// renamed can end with its first rewrite in the cloud, one appended to or renamed while the disk is full can
// read other bytes or its old name come back, and a folder renamed while the disk is full can stay listed
// under its old name with the files made in it then.
const RandomCase kOpenCases[] = {
    {"Mixed", 4, kKills | kStops | kStalls | kOutOfOrder | kLateAnswers},
    {"FullDisk", 5, kFullDisk | kKills},
};
INSTANTIATE_TEST_SUITE_P(DISABLED_RandomizedWork, RandomizedWorkProcessTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fake cloud's held requests let go out of order answer in the order they were let go, and a late answer
// comes after its request was carried out.
TEST(RandomizedWorkFakeCloud, HeldRequestsGoOutOfOrderAndAnswersComeLate)
{
    auto folder = fs::temp_directory_path() / ("orvane-random-cloud-" + std::to_string(::getpid()));
    fs::create_directories(folder / "f");
    for (const char* name : {"a", "b", "c", "d"})
        std::ofstream(folder / "f" / name) << name;
    fakecloud::Options options;
    options.root = folder;
    auto cloud = fakecloud::FakeCloud::start(options);
    ASSERT_TRUE(cloud) << cloud.error();
    fakecloud::Fault hold;
    hold.path = "/api/v1/fs-content/f/*";
    hold.hold = true;
    (*cloud)->addFault(hold);
    std::mutex mutex;
    std::vector<std::string> answered;
    std::vector<std::thread> clients;
    for (const char* name : {"a", "b", "c", "d"})
        clients.emplace_back([&, name] {
            httplib::Client client("127.0.0.1", (*cloud)->port());
            client.set_read_timeout(30, 0);
            auto result = client.Get(std::string("/api/v1/fs-content/f/") + name);
            std::lock_guard lock(mutex);
            answered.push_back(result ? result->body : std::string("<none>"));
        });
    ASSERT_TRUE((*cloud)->waitForHeldRequests(4, 10s));
    (*cloud)->clearFaults();
    auto released = (*cloud)->releaseHeldRequestsOutOfOrder(7, 300ms);
    for (auto& client : clients)
        client.join();
    ASSERT_EQ(released.size(), 4u);
    std::vector<std::string> order;
    for (const auto& request : released)
        order.push_back(request.path.substr(request.path.size() - 1));
    EXPECT_EQ(answered, order);
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()), (std::set<std::string>{"a", "b", "c", "d"}));

    fakecloud::Fault slow;
    slow.path = "/api/v1/fs*";
    slow.method = "DELETE";
    slow.answerDelay = 8s;
    (*cloud)->addFault(slow);
    auto removal = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", (*cloud)->port());
        client.set_read_timeout(30, 0);
        auto result = client.Delete("/api/v1/fs/f/a");
        return result ? result->status : -1;
    });
    // Carried out before it is answered.
    EXPECT_TRUE(waitFor([&] { return !fs::exists(folder / "f/a"); }, 10s));
    EXPECT_EQ(removal.wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(removal.get() / 100, 2);
    cloud->reset();
    fs::remove_all(folder);
}

}  // namespace
