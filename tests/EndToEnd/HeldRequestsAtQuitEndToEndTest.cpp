// The application's quit while the cloud holds a question asked of it and then stops altogether, with the
// real daemon, a real mount and the stand-in sync engine: the file manager's question about a selected
// file's actions (the application lists the file's folder for its permissions, which blocks the calls of
// its server meanwhile), a read of a file never read through the mount, or the engine's comparison of an
// offline folder with the cloud (as every second while a folder is offline). The application, the daemon
// and the engine end within a few seconds of the quit, far below the held question's own wait, and no
// mount is left.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "FinderExtension/Connection/DKDataConnectorMonitor.h"
#include "FinderExtension/Service/DKFinderActionCalls.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/StoppableRelay.h"
#include "tests/support/ReadError.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
// The shortest wait a held question had of its own: the application's wait for the permissions of the
// selected items (the read waits the URL session's 60 s).
constexpr auto kHeldQuestionWait = std::chrono::seconds(30);
// The quit's end, from SIGTERM to the last of the three processes gone: what a quit promises whatever
// the service holds. Sanitized, 1 to 2 s on an idle machine and below 3 s on one loaded twice over (the
// drive's unmount, the analytics' last send cut off after 1 s, the exit's leak check); far below the held
// question's own wait.
constexpr auto kEndBound = std::chrono::milliseconds(5000);
static_assert(kEndBound <= kHeldQuestionWait / 3);

enum class Held {
    permissionQuestion,  // the file manager's question about a selected file's actions
    read,                // a read of a file never read, by a program that holds it open
    offlineFolder,       // the engine's listing of a folder kept offline
};

std::string toString(Held held)
{
    switch (held) {
    case Held::permissionQuestion: return "PermissionQuestion";
    case Held::read: return "Read";
    case Held::offlineFolder: return "OfflineFolder";
    }
    return "Unknown";
}

class HeldRequestsAtQuitEndToEnd : public ::testing::TestWithParam<Held> {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Docs");
        fs::create_directories(world.cloudFolder() / "Other");
        std::ofstream(world.cloudFolder() / "Docs" / "report.docx") << "report";
        std::ofstream(world.cloudFolder() / "Docs" / "a.txt") << "never read";
        std::ofstream(world.cloudFolder() / "Other" / "held.docx") << "selected";
        fs::create_directories(world.cloudFolder() / "Offline" / "Inner");
        std::ofstream(world.cloudFolder() / "Offline" / "Inner" / "kept.txt") << "kept offline";
        ASSERT_TRUE(world.startCloud());
        // The world's user (id 7) has one partner action for documents: the application asks for the
        // permissions of a selected document.
        world.cloud().setPartnerIntegrations(
            "7", {{"context_menu",
                   {{{"appId", "officeapp"}, {"id", "openDoc"}, {"text", "Open in Office"}, {"extensions", {"docx"}}}}}});
        relay = StoppableRelay::start(world.cloud().port());
        ASSERT_TRUE(relay);
        world.reachCloudThrough(relay->port());
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Connected"; }))
            << world.listedDrive(kLabel);
        ASSERT_TRUE(eventually([&] { return world.runningSyncEngine().has_value(); })) << "the sync engine was not started";
        driveId = world.listedDrive(kLabel).value("driveId", std::string());
        ASSERT_FALSE(driveId.empty());
    }

    void TearDown() override
    {
        if (HasFailure())
            world.printLogsEnd(60000);
        if (client)
            client->close();
        if (relay)
            relay->resume();  // the world's own end is not held
        world.cloud().clearFaults();
        world.cloud().releaseHeldRequests();
    }

    void hold(const std::string& method, const std::string& path)
    {
        world.cloud().addFault({.method = method, .path = path, .times = 1, .hold = true});
    }

    // The file manager's question about the selected items' actions, its answer not waited for; true once
    // it was answered with at least one action.
    std::shared_ptr<std::promise<bool>> askForActions(const std::vector<std::string>& selected)
    {
        auto answer = std::make_shared<std::promise<bool>>();
        auto once = std::make_shared<std::once_flag>();
        DKFinderActionCalls::loadIntegrationActionsForSelectedItems(
            *client, selected, driveId,
            [answer, once](const nlohmann::json& reply) {
                const auto actions = reply.is_object() ? reply.value("partnerIntegrationActions", nlohmann::json::array())
                                                       : nlohmann::json::array();
                std::call_once(*once, [&] { answer->set_value(actions.is_array() && !actions.empty()); });
            },
            [answer, once](const Error&) { std::call_once(*once, [&] { answer->set_value(false); }); });
        return answer;
    }

    // The file manager connected to the application, and the partner actions of a document listed: the
    // drive's definitions arrived.
    void connectTheFileManager()
    {
        auto ports = nlohmann::json::parse(readAll(world.supportFolder() / "ipcPorts.json"), nullptr, false);
        client = DKDataConnectorMonitor::createNewClientWithConfiguration(ports);
        ASSERT_TRUE(client) << ports.dump();
        ASSERT_TRUE(client->connect());
        ASSERT_TRUE(waitFor(
            [&] {
                auto future = askForActions({"/Docs/report.docx"})->get_future();
                return future.wait_for(kHeldQuestionWait) == std::future_status::ready && future.get();
            },
            kRealProcessTimeout, std::chrono::milliseconds(500)))
            << "the partner actions of a document were never listed";
    }

    // The held read, declared first: it ends once the world's end took its daemon and mount away.
    std::future<int> read;
    // The lines of the logs that tell the quit's steps and their times.
    std::string endSteps() const
    {
        std::string steps;
        std::istringstream lines(world.logs());
        for (std::string line; std::getline(lines, line);)
            for (const char* step : {"Application is terminating", "Quitting - ", "Stopping analytics", "Application will terminate",
                                     "Application end step done", "Application end done", "Did unmount drive", "Termination signal",
                                     "ending: calls no longer wait", "did not arrive in time", "Unable to fetch lock status",
                                     "Sync Service terminated gracefully", "The sync engine did not end"})
                if (line.find(step) != std::string::npos) {
                    steps += line.substr(0, 300) + "\n";
                    break;
                }
        return steps;
    }

    RealDaemonWorld world;
    std::unique_ptr<StoppableRelay> relay;
    std::shared_ptr<OrvaneDriveClient> client;
    std::string driveId;
};

TEST_P(HeldRequestsAtQuitEndToEnd, TheApplicationTheDaemonAndTheEngineEndWithinSecondsAndNoMountIsLeft)
{
    auto engine = world.runningSyncEngine();
    ASSERT_TRUE(engine);
    (void)world.runningDaemons();  // remembered, to be checked once the application has ended
    switch (GetParam()) {
    case Held::permissionQuestion:
        connectTheFileManager();
        ASSERT_FALSE(HasFatalFailure());
        // A file of a folder the application never listed is selected: its permissions are asked.
        hold("GET", "/api/v1/fs/Other");
        (void)askForActions({"/Other/held.docx"});
        break;
    case Held::read:
        hold("GET", "/api/v1/fs-content/Docs/a.txt");
        read = std::async(std::launch::async, [file = world.mountPoint(kLabel) / "Docs" / "a.txt"] { return readErrorOf(file); });
        break;
    case Held::offlineFolder: {
        // A folder kept offline: the engine compares it with the cloud at once and every second after,
        // listing the folder below it, which only the engine asks for.
        hold("GET", "/api/v1/fs/Offline/Inner");
        auto synced = world.runTool({"offline", "sync", kLabel, "/Offline"});
        ASSERT_EQ(synced.status, 0) << synced.output;
        break;
    }
    }
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, std::chrono::duration_cast<std::chrono::milliseconds>(kRealProcessTimeout)))
        << "the question never reached the cloud";
    relay->stop();  // the cloud stops: nothing it is asked from now on is answered either

    const auto quitAsked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(world.applicationPid(), SIGTERM), 0);
    auto status = world.waitForApplicationExit(kHeldQuestionWait * 2);
    ASSERT_TRUE(status) << "the application still ran long after the quit";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << "a daemon outlived the application";
    EXPECT_TRUE(eventually([&] { return !engine->isAlive() || SeenProcess::statField(engine->pid, 3) == "Z"; }))
        << "the sync engine outlived the application";
    const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quitAsked);
    RecordProperty("endMilliseconds", static_cast<int>(ended.count()));
    std::cerr << "the quit ended " << ended.count() << " ms after SIGTERM\n" << endSteps();
    EXPECT_LT(ended, kEndBound) << "the quit ended " << ended.count() << " ms after SIGTERM\n" << endSteps();
    EXPECT_TRUE(mountPointsBelow(world.root()).empty()) << "a mount was left behind";
    if (read.valid()) {
        ASSERT_EQ(read.wait_for(kRealProcessTimeout), std::future_status::ready);
        EXPECT_NE(read.get(), 0) << "the held read had the service's answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HeldRequestsAtQuitEndToEnd, ::testing::Values(Held::permissionQuestion, Held::read, Held::offlineFolder),
                         [](const ::testing::TestParamInfo<Held>& info) { return toString(info.param); });

}  // namespace
