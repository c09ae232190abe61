// Crash reports of the real processes: the application publishes the crash-report configuration, the
// drive's real daemon starts its reporter on it, and a crash of the daemon (a fatal signal, or the
// simulate-crash request every process of the session answers) leaves a report that the next daemon of
// the drive sends to the fake cloud's crash endpoint, once.
#include <csignal>

#include <gtest/gtest.h>

#include "Common/BuildInfo/BuildInfo.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kReportingStarted = "Crash reporting started";
constexpr const char* kScopeUpdated = "Crash report scope updated";
constexpr const char* kSimulateCrash = "com.orvane.OrvaneDrive.SimulateCrash";

enum class Crash { fatalSignal, simulateCrashRequest };
std::string toString(Crash crash) { return crash == Crash::fatalSignal ? "FatalSignal" : "SimulateCrashRequest"; }
void PrintTo(Crash crash, std::ostream* stream) { *stream << toString(crash); }

// The process a report came from: the first text of its fingerprint.
std::string processOf(const fakecloud::FakeCloud::CrashReport& report)
{
    const auto& fingerprint = report.event["fingerprint"];
    return fingerprint.is_array() && !fingerprint.empty() && fingerprint[0].is_string() ? fingerprint[0].get<std::string>() : "";
}

std::string exceptionTypeOf(const fakecloud::FakeCloud::CrashReport& report)
{
    const auto& values = report.event["exception"]["values"];
    return values.is_array() && !values.empty() ? values[0].value("type", "") : "";
}

class CrashReportsEndToEnd : public ::testing::TestWithParam<Crash> {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        std::ofstream(world.cloudFolder() / "Documents" / "Plan.txt") << "plan";
        ASSERT_TRUE(world.startCloud());
        // The account's configuration keeps every report (without the rate an account keeps none).
        auto configuration = fakecloud::FakeCloud::demoCloudConfiguration();
        configuration["sentrySampleRateMac"] = 1;
        world.cloud().setCloudConfiguration(configuration);
        // The destination of the application's and the daemon's reports: each reads its own defaults.
        for (const char* suite : {"com.orvane.Orvane-Drive", "com.orvane.OrvaneDriveFS"}) {
            auto defaults = UserDefaults::create(suite, world.root() / "config" / "Orvane");
            ASSERT_TRUE(defaults);
            ASSERT_TRUE((*defaults)->setObject("CrashReportEndpoint", world.cloud().crashReportEndpoint("e2ekey", "7")));
        }
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.addDrive(kLabel));
        auto daemon = world.waitForMountedDaemon(kLabel);
        ASSERT_TRUE(daemon) << "no daemon mounted the drive";
        m_daemon = *daemon;
    }

    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(60000);
        }
    }

    // The lines of the daemons' logs that hold the text (each daemon's own log says "started" once).
    std::size_t daemonLogLines(const std::string& text, const std::string& alsoHolding = {}) const
    {
        std::size_t count = 0;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(world.supportFolder(), error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file(error) || it->path().string().find("/OrvaneFS/") == std::string::npos)
                continue;
            std::istringstream lines(readAll(it->path()));
            for (std::string line; std::getline(lines, line);)
                count += line.find(text) != std::string::npos && line.find(alsoHolding) != std::string::npos;
        }
        return count;
    }
    std::size_t daemonReportersStarted() const { return daemonLogLines(kReportingStarted); }

    // The crash reports (not log events) the cloud received from the process.
    std::vector<fakecloud::FakeCloud::CrashReport> reportsOf(const std::string& process)
    {
        std::vector<fakecloud::FakeCloud::CrashReport> found;
        for (auto& report : world.cloud().crashReports())
            if (processOf(report) == process && !exceptionTypeOf(report).empty())
                found.push_back(report);
        return found;
    }

    RealDaemonWorld world;
    SeenProcess m_daemon;
};

}  // namespace

TEST_P(CrashReportsEndToEnd, ACrashedDaemonsReportReachesTheCrashEndpointAtTheDrivesNextDaemon)
{
    // The daemon's reporter runs (it started on the configuration the application published).
    ASSERT_TRUE(eventually([&] { return daemonReportersStarted() >= 1; })) << "the daemon's crash reporter never started";
    // ... and tags its reports with the drive's account (the application published it with the drive).
    ASSERT_TRUE(eventually([&] { return daemonLogLines(kScopeUpdated, "\"accounts\":1") >= 1; }))
        << "the daemon's reports never named the account";
    EXPECT_TRUE(reportsOf("OrvaneDriveFS").empty());

    if (GetParam() == Crash::fatalSignal) {
        ASSERT_EQ(::kill(m_daemon.pid, SIGSEGV), 0);
    } else {
        // As the command-line tool posts it: every process of the session that listens crashes, the
        // application too.
        auto center = DistributedNotificationCenter::create();
        ASSERT_TRUE(center->isAvailable()) << "no session bus";
        center->postNotificationName(kSimulateCrash);
        EXPECT_TRUE(world.waitForApplicationExit(kRealProcessTimeout)) << "the application did not crash";
    }
    ASSERT_TRUE(eventually([&] { return !m_daemon.isAlive(); })) << "the daemon did not crash";
    // Written at the crash, sent at the next start: nothing left the crashed daemon.
    EXPECT_TRUE(reportsOf("OrvaneDriveFS").empty());

    if (GetParam() == Crash::fatalSignal) {
        ASSERT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Disconnected"; }));
        auto connected = world.runTool({"drives", "connect", kLabel});
        ASSERT_EQ(connected.status, 0) << connected.output;
    } else {
        ASSERT_TRUE(world.startApplication());
    }
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "the drive's daemon was not started again";

    ASSERT_TRUE(world.cloud().waitForCrashReport(
        [](const fakecloud::FakeCloud::CrashReport& report) {
            return processOf(report) == "OrvaneDriveFS" && !exceptionTypeOf(report).empty();
        },
        kRealProcessTimeout))
        << "no report of the daemon's crash reached the crash endpoint";
    auto reports = reportsOf("OrvaneDriveFS");
    ASSERT_EQ(reports.size(), 1u);
    const auto& report = reports.front();
    EXPECT_EQ(report.project, "7");
    EXPECT_EQ(report.key, "e2ekey");
    EXPECT_EQ(exceptionTypeOf(report), "SIGSEGV");
    EXPECT_EQ(report.event.value("level", ""), "fatal");
    // Tagged with who ran: the installation's client id, the account and the build.
    EXPECT_EQ(report.event["user"].value("id", ""), "0B7D3C1E-5A2F-4E8B-9C6D-1F0A2B3C4D5E");
    EXPECT_EQ(report.event["contexts"]["accounts"]["Accounts"], nlohmann::json::array({world.user() + "@127"}));
    EXPECT_EQ(report.event["contexts"]["app extras"].value("commitSHA", ""), BuildInfo::gitRevision());
    EXPECT_EQ(report.event.value("release", ""), BuildInfo::appVersion());

    if (GetParam() == Crash::simulateCrashRequest) {
        // The application crashed too, and its own reporter sent its report at its restart.
        EXPECT_TRUE(world.cloud().waitForCrashReport(
            [](const fakecloud::FakeCloud::CrashReport& report) {
                return processOf(report) == "OrvaneConnect" && !exceptionTypeOf(report).empty();
            },
            kRealProcessTimeout))
            << "no report of the application's crash";
    }
    // Sent once: the new daemon's reporter started and found nothing more to send.
    ASSERT_TRUE(eventually([&] { return daemonReportersStarted() >= 2; }));
    EXPECT_EQ(reportsOf("OrvaneDriveFS").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CrashReportsEndToEnd, CrashReportsEndToEnd,
                         ::testing::Values(Crash::fatalSignal, Crash::simulateCrashRequest),
                         [](const ::testing::TestParamInfo<Crash>& info) { return toString(info.param); });
