// The drive connector starting real daemon processes (the fake daemon) that talk to the real IPC server:
// a normal mount and unmount, a daemon that exits early, one that hangs, one that refuses to unmount and
// is then killed with SIGKILL, and a request replaced by a newer one. Every request is answered once.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>

#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKFileSystemStatusCallsDelegate.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

using namespace std::chrono_literals;

namespace {

struct Outcome {
    bool success = false;
    std::optional<Error> error;
};

// Collects the answers of one request; counts them, so a second answer is caught.
struct Answer {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Outcome> outcomes;

    DKDriveConnector::Completion completion()
    {
        return [this](bool success, std::shared_ptr<Drive>, std::optional<Error> error) {
            std::lock_guard lock(mutex);
            outcomes.push_back({success, error});
            changed.notify_all();
        };
    }
    std::optional<Outcome> wait(std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, limit, [&] { return !outcomes.empty(); }))
            return std::nullopt;
        return outcomes.front();
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return outcomes.size();
    }
};

// A sync engine that accepts every request.
class AcceptingSyncManager final : public DKDesktopSyncManaging {
public:
    void updateDrive(const Drive&, const Token&, const std::string&, Success success, Failure) override { success({}); }
    void removeDrive(const Drive&, Success success, Failure) override { success({}); }
    void mountDrive(const Drive&, Success success, Failure) override { success({}); }
    void unmountDrive(const Drive&, Success success, Failure) override { success({}); }
    void triggerSync(const std::string&, Success success, Failure) override { success({}); }
    bool isEngineRunning() const override { return true; }
};

class ConnectorWorld {
public:
    explicit ConnectorWorld(const char* mode, DKDriveConnector::Limits limits = {})
        : m_ipc(m_folder.path())
    {
        ::setenv("ORVANE_FAKE_DAEMON_MODE", mode, 1);
        ::setenv("ORVANE_FAKE_DAEMON_DIR", m_folder.path().c_str(), 1);
        std::ofstream(m_folder.path() / "mountinfo");  // nothing mounted: no unmount tool is ever run
        DKDrivesService::Collaborators serviceParts;
        serviceParts.server = m_ipc.server;
        serviceParts.desktopSyncManager = std::make_shared<AcceptingSyncManager>();
        serviceParts.driveSettingsStorage = openTestStore(m_folder.path());
        service = DKDrivesService::create(serviceParts);
        service->start();
        registerDrivesServiceHandlers(service, nullptr);
        m_ipc.dispatcher->setDelegate(service, "drives");

        DKDriveTasksFactory::Configuration tasks;
        tasks.apiEndpoint = [api = m_ipc.api] { return std::optional<std::string>(api); };
        tasks.notificationsEndpoint = [notifications = m_ipc.notifications] { return std::optional<std::string>(notifications); };
        tasks.daemonProgram = FAKE_DRIVE_DAEMON_PATH;
        DKDriveConnector::Collaborators parts;
        parts.server = m_ipc.server;
        parts.drivesService = service;
        parts.tasksFactory = std::make_shared<DKDriveTasksFactory>(tasks);
        parts.callbackQueue = DispatchQueue::createSerial("test.connector.callbacks");
        parts.userDrivesPreferences = preferences;
        parts.mountTable = std::make_shared<MountTable>(m_folder.path() / "mountinfo");
        limits.stopGrace = 2s;
        parts.limits = limits;
        connector = DKDriveConnector::create(parts);
        m_ipc.dispatcher->setDelegate(std::make_shared<DKFileSystemStatusCallsDelegate>(connector),
                                      DKFileSystemStatusCallsDelegate::kPrefix);
        started = m_ipc.start();

        drive = Drive::make("Work", "UUID-1", (m_folder.path() / "Orvane" / "Work").string(), "/o/Work", "jo",
                            "acme.orvane.test", "acme.orvane.test", "dev-1", "", 7);
        auto token = std::make_shared<Token>(Token{"UUID-1", "access-1", "acme.orvane.test", "refresh-1", 7, "wg"});
        std::promise<void> saved;
        service->saveDrive(drive, token, [&] { saved.set_value(); }, nullptr);
        saved.get_future().get();
    }
    ~ConnectorWorld()
    {
        connector.reset();  // stops every daemon it started
        ::unsetenv("ORVANE_FAKE_DAEMON_MODE");
        ::unsetenv("ORVANE_FAKE_DAEMON_DIR");
    }
    void setMode(const char* mode) { ::setenv("ORVANE_FAKE_DAEMON_MODE", mode, 1); }
    std::filesystem::path file(const std::string& name) const { return m_folder.path() / name; }
    pid_t daemonPid() const
    {
        pid_t pid = 0;
        std::ifstream(file("UUID-1.pid")) >> pid;
        return pid;
    }

    std::shared_ptr<InMemoryUserDrivesPreferences> preferences = std::make_shared<InMemoryUserDrivesPreferences>();
    std::shared_ptr<DKDrivesService> service;
    std::shared_ptr<DKDriveConnector> connector;
    std::shared_ptr<Drive> drive;
    bool started = false;

private:
    TestFolder m_folder;
    TestIPCServer m_ipc;
};

}  // namespace

TEST(DriveConnector, NormalDaemonMountsGetsItsDetailsAndUnmountsOnRequest)
{
    ConnectorWorld world("normal");
    ASSERT_TRUE(world.started);
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    auto outcome = connected.wait();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->success) << (outcome->error ? outcome->error->description() : "");
    EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));
    EXPECT_TRUE(world.preferences->shouldReconnect(*world.drive));

    // The daemon got its launch arguments and, over IPC, its drive and token.
    auto arguments = nlohmann::json::parse(std::ifstream(world.file("UUID-1.arguments")));
    ASSERT_EQ(arguments.size(), 8u);
    EXPECT_EQ(arguments[4], "-driveId");
    EXPECT_EQ(arguments[5], "UUID-1");
    auto details = nlohmann::json::parse(std::ifstream(world.file("UUID-1.details.json")));
    EXPECT_EQ(details["drive"]["driveName"], "Work");
    EXPECT_EQ(details["token"]["accessToken"], "access-1");

    auto daemon = world.connector->runningTask("UUID-1");
    ASSERT_TRUE(daemon);
    Answer disconnected;
    world.connector->disconnect(world.drive, false, false, disconnected.completion());
    outcome = disconnected.wait();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->success);
    EXPECT_FALSE(world.service->isDriveMounted("UUID-1"));
    EXPECT_FALSE(world.preferences->shouldReconnect(*world.drive));  // the user disconnected it
    auto end = daemon->waitForExit(15s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitStatus, std::optional<int>(0));

    // Disconnecting a drive that is not mounted answers success at once.
    Answer again;
    world.connector->disconnect(world.drive, false, true, again.completion());
    ASSERT_TRUE(again.wait());
    EXPECT_TRUE(again.outcomes.front().success);
    EXPECT_EQ(connected.count() + disconnected.count() + again.count(), 3u);
}

TEST(DriveConnector, DaemonThatExitsBeforeMountingFailsTheConnect)
{
    ConnectorWorld world("exit-early");
    ASSERT_TRUE(world.started);
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    auto outcome = connected.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, DKDriveConnector::daemonEnded);
    EXPECT_FALSE(world.service->isDriveMounted("UUID-1"));
}

TEST(DriveConnector, HangingDaemonIsStoppedAtTheTimeLimitAndAReplacedRequestIsStillAnswered)
{
    DKDriveConnector::Limits limits;
    limits.connect = 3s;
    ConnectorWorld world("hang", limits);
    ASSERT_TRUE(world.started);
    Answer first;
    Answer second;
    world.connector->connect(world.drive, first.completion());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(world.file("UUID-1.pid")); }));
    world.connector->connect(world.drive, second.completion());
    auto replaced = first.wait();
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->success);
    EXPECT_EQ(replaced->error->code, DKDriveConnector::replaced);

    auto daemon = world.connector->runningTask("UUID-1");
    auto timedOut = second.wait();
    ASSERT_TRUE(timedOut);
    EXPECT_FALSE(timedOut->success);
    EXPECT_EQ(timedOut->error->code, DKDriveConnector::timedOut);
    if (daemon) {
        EXPECT_TRUE(daemon->waitForExit(10s));
    }
    EXPECT_FALSE(world.service->isDriveMounted("UUID-1"));
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(second.count(), 1u);
}

TEST(DriveConnector, BusyDaemonRefusesUnmountAndAKilledDaemonLeavesTheDriveUnmounted)
{
    ConnectorWorld world("busy");
    ASSERT_TRUE(world.started);
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    ASSERT_TRUE(connected.wait());
    ASSERT_TRUE(connected.outcomes.front().success);

    Answer refused;
    world.connector->disconnect(world.drive, false, true, refused.completion());
    auto outcome = refused.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    EXPECT_EQ(outcome->error->code, DKDriveConnector::unmountFailed);
    EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));

    auto daemon = world.connector->runningTask("UUID-1");
    ASSERT_TRUE(daemon);
    ASSERT_GT(daemon->pid(), 0);
    daemon->signal(SIGKILL);
    auto end = daemon->waitForExit(15s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->signal, std::optional<int>(SIGKILL));
    EXPECT_TRUE(eventually([&] { return !world.service->isDriveMounted("UUID-1"); }));
    EXPECT_EQ(refused.count(), 1u);
}

TEST(DriveConnector, StatusReportForAnUnknownDriveIsDropped)
{
    ConnectorWorld world("normal");
    world.connector->drivesStatusChanged(0, {{"driveUUID", "NOT-LOADED"}, {"driveName", "x"}});
    world.connector->drivesStatusChanged(0, nlohmann::json::array());
    EXPECT_FALSE(world.service->isAnyDriveMounted());
}
