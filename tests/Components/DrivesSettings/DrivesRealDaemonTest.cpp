// The drives page's model over the application's real drive services: the drives service on a real store
// behind the real IPC server, the drive connector starting the real OrvaneDriveFS, which mounts the drive
// by FUSE from the fake cloud over TLS, and the drive remover. The view model connects, disconnects,
// configures, removes and force-ejects (a file held open keeps the volume busy); the page, under the
// display xvfb-run gives (offscreen without one), disconnects from its row menu. Every mount below the
// test's folder is detached before the folder goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include <QApplication>
#include <QMenu>

#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Components/DriveOperationCoordinators/DKFileSystemStatusCallsDelegate.h"
#include "Components/DrivesSettings/Adapters/DrivesServiceAdapters.h"
#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/Services/DrivesService/AcceptingSyncManager.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/InMemoryDriveReconnectPreferences.h"
#include "tests/support/TemporaryFolder.h"

using namespace drivessettings_test;
using orvane_test::readAll;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Runs the view model and the page against real services in the test's process and a real daemon
// in its own. SetUp builds from the bottom up: cloud, drives service, IPC dispatcher, connector,
// remover, the stored drive and last the view model. A test calls the model, answers the recorded
// dialogs and alerts by hand, and runs the main queue until a condition holds, because the
// connector and the remover are given that queue for their callbacks. Results are read from the
// mount points below the test's folder, the drives service and the fakes' call lists. TearDown
// releases the model, remover and connector before it detaches what is still mounted.
constexpr auto kMountTimeout = 90s;  // the daemon's start, sign-in and mount on a loaded machine
// How long the connector waits for the daemon's unmount report: a real unmount takes about a second; a
// volume detached while a program still holds a file of it reports nothing until the file closes.
constexpr auto kDisconnectLimit = 15s;
constexpr const char* kUser = "demo";

// Each test gets a new fixture object, and so its own folder, cloud, server and stored drive. The
// environment belongs to the whole process, so SetUp points it at the new folder every time it
// gets that far.
class DrivesRealDaemon : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip here, like a failed ASSERT further down, leaves SetUp at once and the test body
        // does not run, but TearDown still does. Members not yet built are null by then.
        if (::geteuid() != 0 || !fs::exists("/dev/fuse"))
            GTEST_SKIP() << "mounting needs root and /dev/fuse";
        for (const char* folder : {"home", "share", "config", "cache", "run", "cloud/Documents", "ipc"})
            fs::create_directories(m_folder.path() / folder);
        // The XDG rules want the runtime folder open to its owner only, and create_directories
        // alone would leave its mode to the umask.
        fs::permissions(m_folder.path() / "run", fs::perms::owner_all);
        std::ofstream(m_folder.path() / "cloud" / "Documents" / "Plan.txt") << "the plan";
        // Comes before any service is made, so whatever reads these variables from here on finds
        // the test's folder and not the user's own.
        setEnvironment();

        auto certificate = fakecloud::makeTestCertificate(m_folder.path() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        ::setenv("ORVANE_TRUSTED_CERTIFICATES", certificate->certificateFile.c_str(), 1);
        auto cloud = fakecloud::FakeCloud::start({.root = m_folder.path() / "cloud",
                                                  .certificateFile = certificate->certificateFile,
                                                  .privateKeyFile = certificate->privateKeyFile,
                                                  .requireAuthorization = true,
                                                  .keepAliveTimeout = 5s});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // The 7 given here is the same number that the drive and its token carry below; keep the
        // three equal.
        m_cloud->addUser(kUser, "pw-Drives-Tab-1", 7);

        m_ipc = std::make_unique<TestIPCServer>(m_folder.path() / "ipc");
        DKDrivesService::Collaborators serviceParts;
        serviceParts.server = m_ipc->server;
        serviceParts.desktopSyncManager = std::make_shared<AcceptingSyncManager>();
        serviceParts.driveSettingsStorage = openTestStore(m_folder.path());
        serviceParts.pendingDrivesFile = m_folder.path() / "PendingDrives.json";
        m_service = DKDrivesService::create(serviceParts);
        m_service->start();
        registerDrivesServiceHandlers(m_service, nullptr);
        m_ipc->dispatcher->setDelegate(m_service, "drives");

        DKDriveTasksFactory::Configuration tasks;
        // The lambdas keep their own copies of the endpoints, so a late call does not reach into
        // the fixture.
        tasks.apiEndpoint = [api = m_ipc->api] { return std::optional<std::string>(api); };
        tasks.notificationsEndpoint = [notifications = m_ipc->notifications] { return std::optional<std::string>(notifications); };
        tasks.daemonProgram = ORVANE_DRIVEFS_PATH;
        auto mountTable = std::make_shared<MountTable>();
        DKDriveConnector::Collaborators parts;
        parts.server = m_ipc->server;
        parts.drivesService = m_service;
        parts.tasksFactory = std::make_shared<DKDriveTasksFactory>(tasks);
        parts.callbackQueue = DispatchQueue::main();
        parts.userDrivesPreferences = std::make_shared<InMemoryUserDrivesPreferences>();
        parts.mountTable = mountTable;
        parts.limits.disconnect = kDisconnectLimit;
        // One lock file per drive ID, inside the test's folder, so test runs side by side do not
        // meet at the same lock.
        parts.daemonLockFile = [folder = m_folder.path()](const Drive& drive) -> std::optional<fs::path> {
            return folder / (drive.driveID() + ".lock");
        };
        m_connector = DKDriveConnector::create(parts);
        m_ipc->dispatcher->setDelegate(std::make_shared<DKFileSystemStatusCallsDelegate>(m_connector), DKFileSystemStatusCallsDelegate::kPrefix);
        // The server starts only after both delegates are set, so the first call of a daemon
        // already finds its handler.
        ASSERT_TRUE(m_ipc->start());

        DKDriveRemover::Collaborators removerParts;
        removerParts.connector = m_connector;
        removerParts.drivesService = m_service;
        // The remover gets the same preferences object and mount table as the connector, so what
        // one of them changes there the other sees.
        removerParts.userDrivesPreferences = parts.userDrivesPreferences;
        removerParts.mountTable = mountTable;
        // For the drive below this yields one entry: the mount point home/Orvane/Work with its
        // parent home/Orvane. The removal test expects the mount point to be gone from the disk at
        // the end.
        removerParts.localFolders = [](const Drive& drive) {
            fs::path mountPoint = drive.mountPoint;
            return std::vector<DriveLocalFolder>{{mountPoint, mountPoint.parent_path(), false}};
        };
        removerParts.callbackQueue = DispatchQueue::main();
        m_remover = std::make_shared<DKDriveRemover>(removerParts);

        std::string domain = "127.0.0.1:" + std::to_string(m_cloud->port());
        m_drive = Drive::make("Work", "5B1C2D3E-0000-4000-8000-00000000D71E", (m_folder.path() / "home" / "Orvane" / "Work").string(), "",
                              kUser, domain, domain, "DEVICE-DRIVES-TAB", "", 7);
        // The cloud was started with requireAuthorization, so the access token has to be one that
        // it issued itself for this user.
        auto token = std::make_shared<Token>(Token{m_drive->driveUUID, m_cloud->issueAccessToken(kUser), domain, "refresh", 7, ""});
        std::promise<void> saved;
        // The main queue does not run during the wait that follows, so the completion has to come
        // from another thread or from within the call. The drive must be stored before a test
        // connects or removes it.
        m_service->saveDrive(m_drive, token, [&] { saved.set_value(); }, nullptr);
        ASSERT_EQ(saved.get_future().wait_for(20s), std::future_status::ready);

        m_provider = DrivesServiceDrivesProvider::create(m_service, nullptr);
        // The adapters put the real connector and remover behind the interfaces the model takes.
        // Its other collaborators here are the fakes, which the tests read and answer.
        m_model = DrivesViewModel::create({std::make_shared<DriveConnectorAdapter>(m_connector), std::make_shared<DriveRemoverAdapter>(m_remover),
                                           m_unsynced, m_migrator, m_opener, m_monitor, m_dialogs, m_alerts, m_systemAlerts, false, nullptr},
                                          m_flow);
    }

    // The order matters: first whatever blocks a daemon is lifted, then the objects that use the
    // daemons go, then leftover mounts are detached. It also runs after a skipped or failed SetUp,
    // so it must cope with null members.
    void TearDown() override
    {
        // A process under SIGSTOP handles no ordinary signal until it is continued, so this has to
        // come before the connector stops its daemons.
        if (m_stoppedDaemon > 0)
            ::kill(m_stoppedDaemon, SIGCONT);
        if (m_heldFile >= 0)
            ::close(m_heldFile);
        // The model and the remover hold the connector too, so both go first; otherwise the reset
        // below would not drop the last reference.
        m_model.reset();
        m_remover.reset();
        m_connector.reset();  // the last owner: stops every daemon it started
        // With -z a volume is detached even while something still uses it. Waiting for each
        // fusermount3 to end keeps the folder's removal from starting while a volume is still
        // attached.
        for (const auto& point : orvane_test::mountPointsBelow(m_folder.path())) {
            ChildProcess unmount;
            if (unmount.start("/bin/fusermount3", {"-u", "-z", point.string()}, {}, m_folder.path() / "unmount.txt"))
                (void)unmount.waitForExit(30s);
        }
        if (HasFailure())
            std::cerr << "--- the daemon's logs ---\n" << daemonLogs() << "\n";
    }

    // The daemon of the test's drive, found by its arguments; 0 when none runs.
    pid_t daemonPid() const
    {
        // The kernel separates the arguments in cmdline by null bytes. Taking those bytes into the
        // pattern matches the flag and the whole UUID as two neighbouring arguments, not a longer
        // value that merely begins with the UUID.
        const std::string wanted = std::string("-driveId") + '\0' + m_drive->driveUUID + '\0';
        // The error code overloads end the loop on a failure instead of throwing out of the test.
        std::error_code error;
        for (auto it = fs::directory_iterator("/proc", error); !error && it != fs::directory_iterator(); it.increment(error)) {
            const auto name = it->path().filename().string();
            // Only the all-digit entries of /proc are processes: "4711" is looked at, "self" and
            // "meminfo" are passed over.
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // A process may end between the listing and this read. The text is then empty and
            // matches nothing.
            std::ifstream commandLine(it->path() / "cmdline");
            std::string arguments((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
            // The program path must be the first argument in full, so a shell or tool that only
            // mentions the path later in its command line does not count.
            if (arguments.starts_with(std::string(ORVANE_DRIVEFS_PATH) + '\0') && arguments.find(wanted) != std::string::npos)
                return static_cast<pid_t>(std::stol(name));
        }
        return 0;
    }

    void setEnvironment()
    {
        // Only the first entry names std::pair; it fixes the element type for the braces after it.
        // XDG_DATA_HOME and ORVANE_DATA_HOME share one folder, the one daemonLogs searches.
        for (auto [name, folder] : {std::pair{"HOME", "home"}, {"XDG_DATA_HOME", "share"}, {"ORVANE_DATA_HOME", "share"},
                                    {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}})
            ::setenv(name, (m_folder.path() / folder).c_str(), 1);
    }

    // Joins the .log files below the data folder in whatever order the directory walk gives them.
    // Only the last 30000 characters are kept: of 50000, the first 20000 are dropped. A missing
    // folder gives an empty text.
    std::string daemonLogs() const
    {
        std::string text;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(m_folder.path() / "share", error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            if (it->is_regular_file(error) && it->path().extension() == ".log")
                text += readAll(it->path());
        return text.size() > 30000 ? text.substr(text.size() - 30000) : text;
    }

    // Looks for the mount itself and not at the drive's mountStatus, since the two need not change
    // at the same moment. The path must match the drive's mount point exactly.
    bool isMounted() const
    {
        auto points = orvane_test::mountPointsBelow(m_folder.path());
        return std::find(points.begin(), points.end(), fs::path(m_drive->mountPoint)) != points.end();
    }
    // Runs the main queue until the condition holds (bounded).
    bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = kMountTimeout)
    {
        return MainQueue::runUntil(condition, limit);
    }
    // Waits for three things together: the volume is mounted, the drive says so, and the model has
    // no operation in progress. Going on after the first alone could start the next step while the
    // connect is still being finished. Returns false when the time limit passes.
    bool connectAndWait()
    {
        m_model->connect(m_drive);
        return eventually([&] { return isMounted() && m_drive->mountStatus && !m_model->progress(m_drive->driveID()); });
    }

    // Declared first and so destroyed last: the members below, some of which use files in this
    // folder, are gone before it is.
    TemporaryFolder m_folder{"orvane-drivestab"};
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::unique_ptr<TestIPCServer> m_ipc;
    std::shared_ptr<DKDrivesService> m_service;
    std::shared_ptr<DKDriveConnector> m_connector;
    std::shared_ptr<DKDriveRemover> m_remover;
    std::shared_ptr<Drive> m_drive;
    std::shared_ptr<DrivesServiceDrivesProvider> m_provider;
    // The fakes are made with the fixture, before SetUp, so they are never null when the model is
    // created and a test can set their answers beforehand.
    std::shared_ptr<FixedUnsyncedCount> m_unsynced = std::make_shared<FixedUnsyncedCount>();
    std::shared_ptr<RecordingMigrator> m_migrator = std::make_shared<RecordingMigrator>();
    std::shared_ptr<RecordingFolderOpener> m_opener = std::make_shared<RecordingFolderOpener>();
    std::shared_ptr<SettableConnectionMonitor> m_monitor = std::make_shared<SettableConnectionMonitor>();
    std::shared_ptr<RecordingDialogCenter> m_dialogs = std::make_shared<RecordingDialogCenter>();
    std::shared_ptr<RecordingAlertCenter> m_alerts = std::make_shared<RecordingAlertCenter>();
    std::shared_ptr<RecordingAlertDisplay> m_systemAlerts = std::make_shared<RecordingAlertDisplay>();
    std::shared_ptr<RecordingFlow> m_flow = std::make_shared<RecordingFlow>();
    std::shared_ptr<DrivesViewModel> m_model;
    // -1 means that no file is held. A test that closes the file itself must set this back.
    int m_heldFile = -1;
    pid_t m_stoppedDaemon = 0;  // a daemon the test stopped (SIGSTOP), let go on at the end
};

}  // namespace

TEST_F(DrivesRealDaemon, ConnectsDisconnectsAndConfiguresARealDrive)
{
    ASSERT_TRUE(connectAndWait()) << "the drive was not mounted";
    EXPECT_EQ(readAll(fs::path(m_drive->mountPoint) / "Documents" / "Plan.txt"), "the plan");

    m_model->disconnect(m_drive);  // nothing pending: no confirmation
    EXPECT_TRUE(m_dialogs->shown.empty());
    // No queue has run since the call, so this shows that the model sets its progress within
    // disconnect itself.
    EXPECT_EQ(m_model->progress(m_drive->driveID()), DrivesViewModel::OperationProgress::disconnecting);
    ASSERT_TRUE(eventually([&] { return !isMounted() && !m_drive->mountStatus && !m_model->progress(m_drive->driveID()); }));

    // Configuring a mounted drive asks first, unmounts it, and only then opens the dialog.
    ASSERT_TRUE(connectAndWait());
    m_model->configure(m_drive);
    // The recorded dialogs are never cleared, so a count of one also shows that the disconnect
    // above asked nothing.
    ASSERT_EQ(m_dialogs->shown.size(), 1u);
    m_dialogs->confirmLast();
    // Waits for the flow's call and not for the unmount, so the mount check at the end tells
    // whether the volume was already gone when the dialog was asked for.
    ASSERT_TRUE(eventually([&] { return !m_flow->calls.empty(); }));
    EXPECT_EQ(m_flow->calls, std::vector<std::string>{"configure Work previouslyConnected"});
    EXPECT_FALSE(isMounted());
}

TEST_F(DrivesRealDaemon, ABusyDriveIsForceEjectedThenRemoved)
{
    ASSERT_TRUE(connectAndWait());
    // An open descriptor inside the volume is what keeps it busy, so the ordinary unmount is
    // refused and the model has to offer the forced one.
    m_heldFile = ::open((fs::path(m_drive->mountPoint) / "Documents" / "Plan.txt").c_str(), O_RDONLY);
    ASSERT_GE(m_heldFile, 0) << "the file could not be held open";

    m_model->remove(m_drive);
    ASSERT_EQ(m_dialogs->shown.size(), 1u);
    EXPECT_EQ(m_dialogs->shown[0].confirmation.message, "You will no longer be able to access 'Work' once you remove this drive.");
    m_dialogs->confirmLast();
    ASSERT_TRUE(eventually([&] { return !m_systemAlerts->waiting.empty(); })) << "no forced eject was offered";
    EXPECT_EQ(m_systemAlerts->shown.at(0).messageText, "The disk Work wasn't ejected because one or more programs may be using it.");
    // While the alert waits for its answer nothing has been given up: the volume is still there
    // and no uploads were migrated.
    EXPECT_TRUE(isMounted());
    EXPECT_TRUE(m_migrator->calls.empty());
    m_systemAlerts->press(0);  // "Force Eject..."
    ASSERT_TRUE(eventually([&] { return !isMounted(); }, 30s));
    // The program that held the file lets go; the daemon sees the volume gone and ends.
    ::close(m_heldFile);
    // Without this TearDown would close the same number again, which by then could belong to
    // another open file.
    m_heldFile = -1;
    ASSERT_TRUE(eventually([&] { return m_service->loadedDrives().empty(); })) << "the drive was not removed";
    // By the time the drive has left the store, the model has ended its operation, migrated the
    // uploads once and had the advanced window closed.
    EXPECT_FALSE(m_model->progress(m_drive->driveID()));
    EXPECT_EQ(m_migrator->calls, std::vector<std::string>{"migrate Work"});
    EXPECT_EQ(m_flow->calls, std::vector<std::string>{"closeAdvanced Work"});
    // The mount folder may go a little after the drive has left the store, so it gets a wait of
    // its own.
    EXPECT_TRUE(eventually([&] { return !fs::exists(m_drive->mountPoint); }, 20s));
}

TEST_F(DrivesRealDaemon, AForcedEjectThatDoesNotFinishKeepsTheDrive)
{
    ASSERT_TRUE(connectAndWait());
    m_heldFile = ::open((fs::path(m_drive->mountPoint) / "Documents" / "Plan.txt").c_str(), O_RDONLY);
    ASSERT_GE(m_heldFile, 0);
    m_model->remove(m_drive);
    m_dialogs->confirmLast();
    ASSERT_TRUE(eventually([&] { return !m_systemAlerts->waiting.empty(); }));
    // A daemon that hangs: a detached drive whose file is held open ends by itself a moment after the
    // detach, so only a daemon that can no longer run leaves the forced eject unfinished.
    m_stoppedDaemon = daemonPid();
    // Must hold before the signal is sent: daemonPid gives 0 when it finds nothing, and kill with
    // 0 would stop the test's own process group.
    ASSERT_GT(m_stoppedDaemon, 0);
    ASSERT_EQ(::kill(m_stoppedDaemon, SIGSTOP), 0);
    // The wait that follows lasts up to 45 seconds: the connector's limit of 15 and 30 more for a
    // slow machine.
    m_systemAlerts->press(0);
    // The daemon never reports the unmount and the connector gives up.
    ASSERT_TRUE(eventually([&] { return !m_model->progress(m_drive->driveID()); }, kDisconnectLimit + 30s));
    // Runs what is still queued, so a migration or removal that was started wrongly shows up
    // before the checks.
    MainQueue::drain();
    EXPECT_TRUE(m_migrator->calls.empty());
    EXPECT_TRUE(m_flow->calls.empty());
    EXPECT_EQ(m_service->loadedDrives().size(), 1u) << "a drive whose forced eject failed was removed";
}

// The drive is never connected here, so removal does not depend on an unmount and the refused
// migration is what has to stop it.
TEST_F(DrivesRealDaemon, AFailedMigrationLeavesTheDriveStored)
{
    // Set before remove, because the fake hands over its result inside the migrate call.
    m_migrator->failure = nlohmann::json{{"reason", "the desktop cannot be written"}};
    m_model->remove(m_drive);
    m_dialogs->confirmLast();
    MainQueue::drain();
    EXPECT_EQ(m_service->loadedDrives().size(), 1u);
}

TEST_F(DrivesRealDaemon, ThePageDisconnectsADriveFromItsMenu)
{
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and not locals of the test.
    static int argc = 1;
    static char name[] = "OrvaneDrivesRealDaemonTests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is used again. The platform
    // has to be chosen before the object is made.
    if (!qApp) {
        if (!std::getenv("DISPLAY"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
    ASSERT_TRUE(connectAndWait());
    // A local of the test, so the page is gone before TearDown releases the model it uses.
    DrivesViewController page(m_provider, m_model);
    page.resize(455, 576);
    page.show();
    ASSERT_TRUE(eventually([&] { return page.items().size() == 1 && page.items()[0].mounted; }, 20s));
    QMenu* menu = page.contextMenu(0);
    ASSERT_TRUE(menu);
    // The entry is found by its text, so its place in the menu may change but its wording may not.
    QAction* disconnect = nullptr;
    for (auto* action : menu->actions())
        if (action->text() == "Disconnect")
            disconnect = action;
    ASSERT_TRUE(disconnect);
    disconnect->trigger();
    ASSERT_TRUE(eventually([&] { return !isMounted() && !m_model->progress(m_drive->driveID()); }));
    // Asks the page to read the drives again; the wait below allows for a list that arrives later.
    page.refresh();
    EXPECT_TRUE(eventually([&] { return page.items().size() == 1 && !page.items()[0].mounted; }, 20s));
}
