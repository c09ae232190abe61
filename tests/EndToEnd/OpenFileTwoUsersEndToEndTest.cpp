// Two users of one cloud, each in a home of their own (XDG folders, a private session bus whose
// notifications the test catches, the stand-in office program as the Office types' default) with
// OrvaneConnect and the real file-system daemon. Ann opens Shared/Plan.docx: her daemon takes the cloud's
// lock while the stand-in holds the document and her application mirrors the lock. Bob's open of the same
// document then tells him who holds it and opens it locally; once Ann's program closed it, the lock is gone
// and Bob's next open (past the lock cache) tells him nothing.
#include <gtest/gtest.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "tests/App/support/FakeNotificationDaemon.h"
#include "tests/EndToEnd/support/PrivateSessionBus.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/StandInOffice/StandInDesktopEntries.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Plan";
constexpr const char* kCloudPath = "/Shared/Plan.docx";
constexpr const char* kLockedTitle = "Cannot co-edit file Plan.docx";
// The lock answers' cache of the application and of the daemon.
constexpr auto kLockCache = 10s;

// One user's home: the world (application, daemon, mount), the home's bus with its notification
// daemon, and the stand-in office program's control folder.
struct UserHome {
    UserHome(const std::string& user, const std::string& password) : world(user, password) {}

    testing::AssertionResult prepare(const std::string& standInProgram)
    {
        if (auto started = bus.start(world.root() / "run"); !started)
            return started;
        // The bus's socket file appears when it is bound, a moment before the daemon listens on it.
        (void)waitFor([&] { return (notifications = FakeNotificationDaemon::start(bus.address())) != nullptr; },
                      kRealProcessTimeout, 100ms);
        if (!notifications)
            return testing::AssertionFailure() << "no notification daemon on the home's bus";
        world.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        control = world.root() / "standin";
        fs::create_directories(control);
        world.setEnvironment("ORVANE_STANDIN_CONTROL", control.string());
        standin::writeEntries(world.root() / "share" / "applications", world.root() / "config" / "mimeapps.list", standInProgram);
        return testing::AssertionSuccess();
    }

    fs::path mimeApps() const { return world.root() / "config" / "mimeapps.list"; }

    // The application took the Office types over (it does so at start): its entry is the default of
    // Word documents in the home's mimeapps.list.
    bool ownsWordDocuments() const
    {
        auto list = readAll(mimeApps());
        auto section = list.find("[Default Applications]");
        return section != std::string::npos &&
               list.find("\napplication/vnd.openxmlformats-officedocument.wordprocessingml.document=com.orvane.OrvaneConnect.desktop",
                         section) != std::string::npos;
    }

    // What a failed wait of this home shows: the desktop's defaults, what gio and the stand-in did, the
    // notifications and the logs.
    std::string diagnostics() const
    {
        std::string text = "mimeapps.list:\n" + readAll(mimeApps()) + "holding:\n" + readAll(control / "holding") + "failed:\n" +
                           readAll(control / "failed") + "notifications:\n" + postedText();
        for (int index = 1; index <= opens; ++index)
            text += "gio open " + std::to_string(index) + ":\n" + readAll(world.root() / ("gio-open-" + std::to_string(index) + ".txt"));
        return text + world.logs();
    }

    // `gio open` of the document on this home's mount, run to its end.
    testing::AssertionResult open(const fs::path& document)
    {
        ChildProcess gio;
        auto output = world.root() / ("gio-open-" + std::to_string(++opens) + ".txt");
        if (!gio.start("/usr/bin/gio", {"open", document.string()}, world.environment(), output))
            return testing::AssertionFailure() << "gio did not start";
        auto status = gio.waitForExit(60s);
        if (status != 0)
            return testing::AssertionFailure() << "gio open: " << (status ? std::to_string(*status) : "no end") << "\n" << readAll(output);
        return testing::AssertionSuccess();
    }

    // How often the stand-in was given the document (held or refused by the file system).
    std::size_t timesGiven(const fs::path& document) const
    {
        std::size_t count = 0;
        for (const char* record : {"holding", "failed"}) {
            std::istringstream lines(readAll(control / record));
            for (std::string line; std::getline(lines, line);)
                count += line == document.string();
        }
        return count;
    }

    std::string postedText() const
    {
        std::string text;
        for (const auto& posted : notifications->posted())
            text += "[" + posted.summary + "] " + posted.body + "\n";
        return text;
    }

    RealDaemonWorld world;
    PrivateSessionBus bus;
    std::unique_ptr<FakeNotificationDaemon> notifications;
    fs::path control;
    int opens = 0;
};

// The application's log tells that it mirrored its daemon's report of the document as locked.
bool mirroredLocked(RealDaemonWorld& world)
{
    auto prefix = "Mirrored a daemon's lock status: drive = " + world.listedDrive(kLabel).value("driveId", std::string()) +
                  " | path = /Shared/Plan.docx |";
    std::istringstream lines(world.logs());
    for (std::string line; std::getline(lines, line);)
        if (line.find(prefix) != std::string::npos && line.find("| state = locked |") != std::string::npos)
            return true;
    return false;
}

// Lets the time pass (bounded): lock answers that are cached may not tell of a later change until then.
void waitUntil(std::chrono::steady_clock::time_point moment)
{
    (void)waitFor([&] { return std::chrono::steady_clock::now() >= moment; }, kLockCache + 30s, 200ms);
}

bool lockedBy(fakecloud::FakeCloud& cloud, const std::string& user)
{
    auto lock = cloud.lockOf(kCloudPath);
    return lock && lock->owner == user;
}

}  // namespace

TEST(OpenFileTwoUsersEndToEnd, TheHoldersLockIsNamedToTheOtherUserUntilHerProgramClosesTheDocument)
{
    // Ann's world holds the cloud, so it is declared first and goes last.
    UserHome ann("ann", "pw-Ann-Plan-41");
    UserHome bob("bob", "pw-Bob-Plan-42");
    // The stand-ins let go whatever happens, before the homes go.
    struct Release {
        std::vector<fs::path> files;
        ~Release()
        {
            for (const auto& file : files)
                std::ofstream(file) << "done";
        }
    } release{{ann.world.root() / "standin" / "release", bob.world.root() / "standin" / "release"}};

    fs::create_directories(ann.world.cloudFolder() / "Shared");
    ASSERT_TRUE(writeFileAtomically(ann.world.cloudFolder() / "Shared" / "Plan.docx", std::string("PK\003\004plan")));
    ASSERT_TRUE(ann.world.startCloud());
    ASSERT_TRUE(bob.world.joinCloud(ann.world, 8));
    auto& cloud = ann.world.cloud();
    cloud.setUserProfile("ann", {"Ann", "Archer", "ann@example.com"});
    cloud.setUserProfile("bob", {"Bob", "Baker", "bob@example.com"});
    for (auto* home : {&ann, &bob}) {
        SCOPED_TRACE(home->world.user());
        ASSERT_TRUE(home->prepare(ORVANE_STANDIN_OFFICE));
        ASSERT_TRUE(home->world.startApplication());
        ASSERT_TRUE(waitFor([&] { return home->ownsWordDocuments(); }, kRealProcessTimeout, 100ms)) << home->diagnostics();
        ASSERT_TRUE(home->world.addDrive(kLabel));
        ASSERT_TRUE(home->world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive\n" << home->world.logs();
        ASSERT_TRUE(waitFor([&] { return fs::exists(home->world.mountPoint(kLabel) / "Shared" / "Plan.docx"); }, kRealProcessTimeout, 100ms));
    }
    auto annDocument = ann.world.mountPoint(kLabel) / "Shared" / "Plan.docx";
    auto bobDocument = bob.world.mountPoint(kLabel) / "Shared" / "Plan.docx";

    // Ann's open: her application hands the document to her stand-in, her daemon locks it in the cloud
    // with the program's name, and her application mirrors her daemon's report.
    ASSERT_TRUE(ann.open(annDocument));
    ASSERT_TRUE(waitFor([&] { return readAll(ann.control / "holding").find(annDocument.string()) != std::string::npos; }, kRealProcessTimeout,
                        100ms))
        << ann.diagnostics();
    ASSERT_TRUE(waitFor([&] { return lockedBy(cloud, "ann"); }, kRealProcessTimeout, 100ms)) << ann.diagnostics();
    auto annLocked = std::chrono::steady_clock::now();
    // The program is named as its desktop entry names it.
    EXPECT_NE(cloud.lockOf(kCloudPath)->applications.find("Stand-in Office"), std::string::npos) << cloud.lockOf(kCloudPath)->applications;
    EXPECT_TRUE(waitFor([&] { return mirroredLocked(ann.world); }, kRealProcessTimeout, 200ms)) << ann.diagnostics();

    // Bob's open names Ann and still opens the document on Bob's side. Bob's daemon told his application
    // the document was unlocked when it listed the folder at mount: past the cache, that answer is asked
    // again.
    waitUntil(annLocked + kLockCache + 5s);
    ASSERT_TRUE(bob.open(bobDocument));
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& posted : bob.notifications->posted())
                if (posted.summary == kLockedTitle && posted.body.starts_with("File is locked by Ann Archer."))
                    return true;
            return false;
        },
        kRealProcessTimeout, 100ms))
        << bob.diagnostics();
    auto bobTold = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] { return bob.timesGiven(bobDocument) == 1; }, kRealProcessTimeout, 100ms)) << bob.diagnostics();
    EXPECT_TRUE(lockedBy(cloud, "ann")) << "Bob's open left Ann's lock alone";
    for (const auto& posted : ann.notifications->posted())
        EXPECT_NE(posted.summary, kLockedTitle) << "Ann is never told about her own lock";

    // Ann's program and Bob's first one close the document: the lock goes.
    for (auto* home : {&ann, &bob})
        std::ofstream(home->control / "release") << "done";
    ASSERT_TRUE(waitFor([&] { return !cloud.lockOf(kCloudPath); }, kRealProcessTimeout, 100ms)) << ann.diagnostics();
    ASSERT_TRUE(waitFor([&] { return fs::exists(bob.control / "released"); }, kRealProcessTimeout, 100ms));
    fs::remove(bob.control / "release");
    auto lockGone = std::chrono::steady_clock::now();
    // Past the lock cache of Bob's application and daemon (which learnt of Ann's lock with Bob's open).
    // Bob's daemon may have been refused the lock a few seconds after his open: its answer is cached too.
    waitUntil(std::max(bobTold, lockGone) + kLockCache + 10s);

    // Bob's next open tells nothing: the document goes to his stand-in, and his daemon now takes the lock.
    auto postedBefore = bob.notifications->posted().size();
    ASSERT_TRUE(bob.open(bobDocument));
    EXPECT_TRUE(waitFor([&] { return bob.timesGiven(bobDocument) == 2; }, kRealProcessTimeout, 100ms)) << bob.diagnostics();
    EXPECT_TRUE(waitFor([&] { return lockedBy(cloud, "bob"); }, kRealProcessTimeout, 100ms)) << bob.diagnostics();
    EXPECT_EQ(bob.notifications->posted().size(), postedBefore) << bob.postedText();
}
