// Randomized everyday work on the drive of the real application (RealDaemonWorld: OrvaneConnect over the
// fake cloud, the real OrvaneDriveFS it starts, the FUSE mount at ~/Orvane/<label>) while the whole is
// stopped and started at random moments: the application's quit (SIGTERM, which unmounts the drive and
// ends its daemon) and a new start, which connects the drive again by itself. The workers of the daemon's
// randomized test (RandomizedWorker.h) are held while the drive is down: a call then would reach the
// empty mount point, not the drive. Once the drive is idle by its own records, what the mount and the
// cloud's folder hold is compared with the model of what the drive acknowledged (RandomizedWorkCheck.h),
// and again after one more quit and start. SEED=<n>, RANDOM_WORK_SECONDS and RANDOM_WORK_WORKERS as in
// the daemon's randomized test; a failed seed keeps its sequence in /tmp/orvane-random-app-seed-<n>.log.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Database/SQLiteDatabase.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/FileSystem/Lifecycle/RandomizedWorkCheck.h"
#include "tests/support/DatabaseColumn.h"
#include "tests/support/FilesBelow.h"

using namespace orvane_test;
using namespace randomwork;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kLabel = "Demo";
// The daemon's own file names of its upload hand-offs and of its removals the cloud has not confirmed.
constexpr const char* kHandOffsFile = "UploadHandOffs.db";
constexpr const char* kPendingDeletesFile = "PendingDeletes.db";
constexpr auto kQuiet = 7s;            // no change sent this long (twice the upload's readiness delay, and a second)
constexpr auto kIdleBound = 90s;       // for the drive to be idle after the work (a loaded machine)
constexpr auto kSettleBound = 30s;     // then for the cloud and the mount to agree with the model
constexpr auto kGateBound = 120s;      // for the calls in flight to end before a quit
constexpr auto kDefaultWork = 40s;
constexpr int kDefaultWorkers = 3;

std::optional<long> environmentNumber(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::strtol(value, nullptr, 10);
}

class RandomizedWorkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Docs");
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(connected());
    }
    void TearDown() override
    {
        if (HasFailure())
            world.printLogsEnd(20000);
    }

    fs::path mount() const { return world.mountPoint(kLabel); }

    // The application lists the drive as connected again (bounded).
    bool connected()
    {
        return eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Connected"; });
    }

    // The values of `column` in `table` of the daemon's databases named `fileName` (none while there is none).
    std::set<std::string> databaseColumn(const std::string& fileName, const std::string& table, const std::string& column) const
    {
        return databaseColumnBelow(world.supportFolder(), fileName, table, column);
    }
    std::set<std::string> handOffs() const { return databaseColumn(kHandOffsFile, "handOffs", "cloudPath"); }
    std::set<std::string> pendingDeletes() const { return databaseColumn(kPendingDeletesFile, "pendingDeletes", "path"); }

    // Idle by the drive's own records: no hand-off unfinished, no removal pending, no change sent for kQuiet.
    bool waitForIdle()
    {
        auto changes = world.cloud().changeRequestCount();
        auto quietSince = std::chrono::steady_clock::now();
        return waitFor(
            [&] {
                world.cloud().clearRequests();  // nothing here reads them; uploads' bodies add up
                if (auto now = world.cloud().changeRequestCount(); now != changes) {
                    changes = now;
                    quietSince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - quietSince >= kQuiet && handOffs().empty() && pendingDeletes().empty();
            },
            kIdleBound, 250ms);
    }

    std::map<std::string, std::string> settledDifferences(const std::string& root)
    {
        std::map<std::string, std::string> wrong;
        waitFor([&] { return (wrong = differences(*m_shared, mount(), world.cloudFolder(), root)).empty(); }, kSettleBound, 1s);
        return wrong;
    }

    void note(const std::string& text) { m_shared->log.note("faults", text); }

    // The application's quit and a new start, the workers held meanwhile; false (with the reason noted as
    // a finding) when the quit was not clean or the drive did not come back.
    bool quitAndStart()
    {
        const bool drained = m_shared->gate.close(kGateBound);
        note(drained ? "the application quits (SIGTERM), then starts again" : "calls still in flight; the application quits all the same");
        m_shared->daemonDown = true;
        auto status = world.quitApplication();
        bool clean = status && *status == 0 && world.everyDaemonEnded(kRealProcessTimeout) && mountPointsBelow(world.root()).empty();
        if (!clean)
            m_shared->addFinding(m_shared->log.begin("faults", "the quit", {}),
                                 "the quit was not clean (exit " + (status ? std::to_string(*status) : std::string("none")) +
                                     ", a daemon or a mount left)");
        const bool started = world.startApplication() && world.waitForMountedDaemon(kLabel) && connected();
        m_shared->model.unsettleLocalOnlyFiles();
        m_shared->daemonDown = false;
        note(started ? "the drive is mounted again" : "the drive did not mount again");
        m_shared->gate.open();
        return clean && started;
    }

    std::string runSeed(std::uint64_t seed, int workers, std::chrono::seconds work)
    {
        m_shared = std::make_unique<WorkShared>();
        m_shared->mount = mount();
        const auto deadline = std::chrono::steady_clock::now() + work;
        std::vector<std::thread> threads;
        if (auto failed = startSeedsWork(*m_shared, seed, workers, deadline, threads); !failed.empty())
            return failed;
        const std::string root = m_shared->root;
        std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15ull);
        bool running = true;
        while (running && std::chrono::steady_clock::now() + 8s < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5000, 12000)(random)));
            world.cloud().clearRequests();
            if (std::chrono::steady_clock::now() + 5s < deadline)
                running = quitAndStart();
        }
        if (!running)
            m_shared->stopping = true;
        for (auto& thread : threads)
            thread.join();

        std::string report;
        std::set<std::string> wrongPaths;
        auto addFindings = [&](const std::string& when, const std::map<std::string, std::string>& wrong) {
            for (const auto& [path, what] : wrong) {
                report += "  " + path + ": " + what + "(" + when + ")\n";
                wrongPaths.insert(path);
            }
        };
        if (!running) {
            report += "  the drive did not come back after a quit and a start\n";
        } else {
            m_shared->log.note("check", "the work ended; waiting for the drive to be idle");
            const bool idle = waitForIdle();
            if (!idle)
                report += notIdleReport(handOffs(), pendingDeletes().size(), kIdleBound, wrongPaths);
            auto wrong = settledDifferences(root);
            addFindings(idle ? "once idle" : "not idle", wrong);
            if (idle) {
                m_shared->log.note("check", "a quit and a start of the application");
                if (!quitAndStart()) {
                    report += "  the quit and start for the last check failed\n";
                } else {
                    (void)waitForIdle();
                    auto after = settledDifferences(root);
                    for (const auto& [path, what] : wrong)
                        after.erase(path);
                    addFindings("after a quit and a start", after);
                }
            }
        }
        const auto entries = m_shared->log.entries();
        {
            std::lock_guard lock(m_shared->findingsMutex);
            for (const auto& [entry, what] : m_shared->findings) {
                report += "  " + describe(*m_shared, entries[entry]) + ": " + what + "\n";
                wrongPaths.insert(entries[entry].paths.begin(), entries[entry].paths.end());
            }
        }
        {
            int calls = 0, errors = 0, quits = 0;
            for (const auto& entry : entries) {
                if (entry.actor == "faults")
                    quits += entry.text.starts_with("the application quits") || entry.text.starts_with("calls still in flight");
                else if (entry.actor != "check")
                    ++calls, errors += entry.error != 0;
            }
            std::cout << "[ random   ] SEED=" << seed << ": " << calls << " calls, " << errors << " answered an error; " << quits
                      << " × the application's quit and start" << std::endl;
        }
        const bool keep = std::getenv("RANDOM_WORK_KEEP_LOG") != nullptr;
        if (report.empty() && !keep)
            return {};
        const auto sequence = fs::temp_directory_path() / ("orvane-random-app-seed-" + std::to_string(seed) + ".log");
        {
            std::ofstream file(sequence);
            for (const auto& entry : entries)
                file << describe(*m_shared, entry) << "\n";
        }
        if (report.empty())
            return {};
        std::set<std::string> actors;
        return "SEED=" + std::to_string(seed) + " failed (" + std::to_string(workers) + " workers, " + std::to_string(work.count()) +
               " s of work):\n" + report + "The calls that touched those names (and every fault):\n" + window(*m_shared, wrongPaths, actors) +
               "The whole sequence: " + sequence.string() + "\n";
    }

    RealDaemonWorld world;
    std::unique_ptr<WorkShared> m_shared;
};

}  // namespace

// Run by hand (--gtest_also_run_disabled_tests) until it passes reliably.
TEST_F(RandomizedWorkEndToEnd, DISABLED_EveryAcknowledgedCallHoldsAcrossQuitsAndStartsOfTheApplication)
{
    const auto seed = static_cast<std::uint64_t>(environmentNumber("SEED").value_or(11));
    const int workers = static_cast<int>(environmentNumber("RANDOM_WORK_WORKERS").value_or(kDefaultWorkers));
    const auto work = std::chrono::seconds(environmentNumber("RANDOM_WORK_SECONDS").value_or(kDefaultWork.count()));
    std::cout << "[ random   ] QuitAndStart: SEED=" << seed << ", " << workers << " workers, " << work.count() << " s" << std::endl;
    auto report = runSeed(seed, workers, work);
    EXPECT_TRUE(report.empty()) << report << "Run it again: SEED=" << seed << " RANDOM_WORK_WORKERS=" << workers
                                << " RANDOM_WORK_SECONDS=" << work.count();
    auto status = world.quitApplication();
    EXPECT_TRUE(status && *status == 0) << "the last quit was not clean";
}
