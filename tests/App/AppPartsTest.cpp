// The application's small parts: the time profiler's figures, the client id files, the stale-mount
// reset (which volumes count, judged by the unmount program's exit status, stopping at the first
// failure), the installation validator's link repair, and the drives' small collaborators the
// application fills in (reconnect choices in the user defaults, the tool's view of pending drives).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>

#include "App/AppDelegate.h"
#include "App/Drives/AppDrivesCollaborators.h"
#include "App/Drives/CommandLineDrivesAdapter.h"
#include "App/Installation/OVInstallationUninstallerLinkValidator.h"
#include "App/Installation/OVInstallationValidator.h"
#include "App/Notifications/SkippedFilesReminder.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/StatusBar/AppSyncSwitch.h"
#include "App/System/DKSystemPowerNotificationManager.h"
#include "App/System/OVDResetDrives.h"
#include "App/System/OVMountHelper.h"
#include "Common/TimeProfiler/DKTimeProfiler.h"
#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

// Missing parent folders are created first, since opening a stream does not create them. The
// temporary stream closes at the end of its statement, so the text is in the file when the call
// returns.
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that cannot be read gives an empty string, so a comparison with expected text fails in
// the ordinary way instead of ending the test program.
std::string readText(const std::filesystem::path& path)
{
    auto text = readWholeFile(path);
    return text ? *text : std::string();
}

}  // namespace

TEST(TimeProfilerEvent, CountsAverageMedianAndDescription)
{
    struct Case {
        std::vector<std::uint64_t> values;
        float average;
        std::uint64_t median;
    };
    // For {4, 1, 3, 2} the sum 10 over 4 values gives 2.5, and the sorted list 1, 2, 3, 4 has its
    // upper middle at index 2, which is 3. The empty list must give 0 for both figures, without
    // dividing by zero or reading an element.
    const Case cases[] = {
        {{}, 0, 0},
        {{5}, 5, 5},
        {{4, 1, 3, 2}, 2.5f, 3},  // even count: the upper middle value
        {{9, 1, 5}, 5, 5},
    };
    for (const auto& testCase : cases) {
        auto event = DKTimeProfilerEvent::eventWithName("read");
        for (auto value : testCase.values)
            event->addValue(value);
        EXPECT_FLOAT_EQ(event->average(), testCase.average);
        EXPECT_EQ(event->median(), testCase.median);
        // Checked after median() on purpose: finding the median must not reorder the stored
        // values, so {4, 1, 3, 2} has to come back in the order it was added.
        EXPECT_EQ(event->values(), testCase.values);
    }
    // Values are nanoseconds while the description prints milliseconds: 2,000,000 and 4,000,000
    // average to 3.000000 ms. The median of two values is the upper one, hence 4.000000 ms.
    auto event = DKTimeProfilerEvent::eventWithName("open");
    event->addValue(2000000);
    event->addValue(4000000);
    EXPECT_EQ(event->description(), "Event: 'open' count=2 average=3.000000 ms median=4.000000 ms");
}

TEST(TimeProfiler, CollectsPerNameAndResetStartsAfresh)
{
    // An hour is far longer than the test runs, so the timeout cannot expire in the middle of it,
    // and no callback is given.
    auto profiler = DKTimeProfiler::profilerWithCallbackTimeout(std::chrono::hours(1), nullptr, nullptr);
    auto marker = DKTimeProfiler::marker();
    profiler->collectMarker(marker, "a");
    profiler->collectMarker(marker, "a");
    profiler->collectMarker(marker, "b");
    auto events = profiler->allEvents();
    ASSERT_EQ(events.size(), 2u);
    // Either name holds at least one value, so the check after the reset does not depend on which
    // of the two events comes first.
    auto kept = events[0];
    profiler->reset();
    EXPECT_TRUE(profiler->allEvents().empty());
    EXPECT_FALSE(kept->values().empty());  // events handed out stay valid
    EXPECT_GE(DKTimeProfiler::duration(marker), 0u);
}

TEST(AppClientId, FreshOlderAndCurrentFiles)
{
    TemporaryFolder folder;
    auto current = folder.path() / AppDelegate::kClientIdFileName;
    auto older = folder.path() / AppDelegate::kOlderClientIdFileName;

    // With neither file in the folder an id is made and written at once. The second call below
    // finds that file and must return the same id without reporting a fresh start.
    auto fresh = AppDelegate::readOrCreateClientId(folder.path());
    EXPECT_TRUE(fresh.freshStart);
    EXPECT_EQ(fresh.id.size(), 36u);
    EXPECT_EQ(readText(current), fresh.id);  // no line end, no wrapper
    auto again = AppDelegate::readOrCreateClientId(folder.path());
    EXPECT_FALSE(again.freshStart);
    EXPECT_EQ(again.id, fresh.id);

    // Now only the older file is left. Its text becomes the id, is written under the current name,
    // and the older file goes away, so a client that already had an id keeps it and is not taken
    // for a new one.
    std::filesystem::remove(current);
    writeText(older, "OLDER-ID");
    auto migrated = AppDelegate::readOrCreateClientId(folder.path());
    EXPECT_FALSE(migrated.freshStart);
    EXPECT_EQ(migrated.id, "OLDER-ID");
    EXPECT_EQ(readText(current), "OLDER-ID");
    EXPECT_FALSE(std::filesystem::exists(older));

    writeText(older, "STALE");  // both present: the current file wins, the older one stays
    EXPECT_EQ(AppDelegate::readOrCreateClientId(folder.path()).id, "OLDER-ID");
    EXPECT_TRUE(std::filesystem::exists(older));
}

TEST(MountHelper, OnlyDriveVolumesBelowTheMountRootCount)
{
    TemporaryFolder folder;
    auto table = folder.path() / "mountinfo";
    // Rows 36 and 37 count; \040 is how mountinfo writes a space, so the second path must come
    // back as "My Drive". Each other row fails for one reason: 38 lies below another user's
    // folder, 39 has a different file system type, 40 is the mount root itself, and 41 only shares
    // the root's leading text, so the match has to end at a path separator.
    writeText(table,
              "36 25 0:32 / /home/u/Orvane/Work rw,nosuid shared:1 - fuse.orvanefs orvanefs rw\n"
              "37 25 0:33 / /home/u/Orvane/My\\040Drive rw - fuse.orvanefs orvanefs rw\n"
              "38 25 0:34 / /home/other/Orvane/Theirs rw - fuse.orvanefs orvanefs rw\n"
              "39 25 0:35 / /home/u/Orvane/Nfs rw - nfs4 server:/x rw\n"
              "40 25 0:36 / /home/u/Orvane rw - fuse.orvanefs orvanefs rw\n"
              "41 25 0:37 / /home/u/OrvaneX/Y rw - fuse.orvanefs orvanefs rw\n");
    OVMountHelper helper("/home/u/Orvane", table);
    EXPECT_EQ(helper.mountedDrives(), (std::vector<std::string>{"/home/u/Orvane/Work", "/home/u/Orvane/My Drive"}));
    // Taken as a plain prefix, an empty root would match every path in the table, so it has to
    // yield no drives at all.
    EXPECT_TRUE(OVMountHelper("", table).mountedDrives().empty());
}

namespace {

// Returns the volumes a case sets, so paths such as /m/a need not be mounted.
struct ListedVolumes : OVMountedDriveListFetcher {
    std::vector<std::string> volumes;
    std::vector<std::string> mountedDrives() override { return volumes; }
};

struct ListedProcesses : OVDFileSystemProcessFetcherProtocol {
    std::vector<pid_t> processes;
    std::vector<pid_t> orvaneDriveFSProcessList() override { return processes; }
};

}  // namespace

TEST(ResetDrives, UnmountsByExitStatusStopsAtFirstFailureThenAsksDaemonsToQuit)
{
    struct Case {
        const char* name;
        std::vector<std::string> volumes;
        std::map<std::string, ProcessResult> results;  // per volume
        bool expected;
        std::vector<std::string> triedVolumes;
        std::vector<pid_t> terminated;
    };
    // Output and exit status point in opposite directions in these two results: one prints text
    // and ends with 0, the other prints nothing and ends with 1. Code that judged by the output
    // would get both wrong.
    ProcessResult printedButSucceeded{0, std::nullopt, false, "some chatter\n", ""};
    ProcessResult failedSilently{1, std::nullopt, false, "", ""};
    // In the last case /m/a fails, so /m/b must not be tried and neither process may be asked to
    // quit. With nothing mounted the reset still goes on to the processes and succeeds.
    const Case cases[] = {
        {"nothing mounted", {}, {}, true, {}, {41, 42}},
        {"output with status 0 is a success", {"/m/a"}, {{"/m/a", printedButSucceeded}}, true, {"/m/a"}, {41, 42}},
        {"first fails silently", {"/m/a", "/m/b"}, {{"/m/a", failedSilently}}, false, {"/m/a"}, {}},
    };
    for (const auto& testCase : cases) {
        std::vector<std::string> tried;
        // The volume is expected as the last argument. One without an entry in the case's results
        // gets a default ProcessResult; in this table that is only /m/b, which should not be
        // reached.
        OVUnmountHelper unmountHelper([&](const std::string& program, const std::vector<std::string>& arguments) {
            EXPECT_EQ(program, "fusermount3");
            tried.push_back(arguments.back());
            auto found = testCase.results.find(arguments.back());
            return Expected<ProcessResult>(found == testCase.results.end() ? ProcessResult{} : found->second);
        });
        std::vector<pid_t> terminated;
        // Records the id and reports success. No signal is sent, which matters because 41 and 42
        // may belong to real processes on the machine.
        OVDResetDrives reset([&](pid_t pid) {
            terminated.push_back(pid);
            return true;
        });
        ListedVolumes volumes;
        volumes.volumes = testCase.volumes;
        ListedProcesses processes;
        processes.processes = {41, 42};
        EXPECT_EQ(reset.resetOrvaneDrive(volumes, processes, unmountHelper), testCase.expected) << testCase.name;
        EXPECT_EQ(tried, testCase.triedVolumes) << testCase.name;
        EXPECT_EQ(terminated, testCase.terminated) << testCase.name;
    }
    // Process ids that are not another process are never signalled.
    ListedProcesses bad;
    bad.processes = {0};
    EXPECT_FALSE(OVDResetDrives().forceTerminateFSProcesses(bad));
}

TEST(InstallationValidator, LinksTheUninstallerOnceAndStarts)
{
    TemporaryFolder folder;
    OVInstallationContext context{folder.path() / "bin", folder.path() / "support"};
    writeText(context.bundlePath / OVInstallationUninstallerLinkValidator::kUninstallerProgram, "#!/bin/sh\n");
    std::filesystem::create_directories(context.applicationSupportPath);
    // The validators are moved into the object, so each run needs a new set. Only the files on
    // disk carry over from one run to the next.
    auto makeValidator = [&] {
        std::vector<std::unique_ptr<OVInstallationValidatorProtocol>> validators;
        validators.push_back(std::make_unique<OVInstallationUninstallerLinkValidator>());
        return OVInstallationValidator(std::move(validators), context);
    };
    EXPECT_TRUE(makeValidator().validate());
    auto link = context.applicationSupportPath / OVInstallationUninstallerLinkValidator::kLinkName;
    // This has to hold before going on, because read_symlink throws for a path that is not a
    // symbolic link.
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), context.bundlePath / OVInstallationUninstallerLinkValidator::kUninstallerProgram);

    // The link validator is called directly here, so that its collector can be examined: it must
    // report success and queue no command for a link that already points to the right place.
    OVInstallationValidatorCommandsCollector collector;
    EXPECT_TRUE(OVInstallationUninstallerLinkValidator().validate(context, collector));
    EXPECT_EQ(collector.commandsCount(), 0u);  // in place: nothing to do
    EXPECT_TRUE(makeValidator().validate());
}

TEST(SystemPowerNotifications, LogindSignalsReachTheirHandlersOnTheGivenQueue)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.power");
    std::mutex mutex;
    std::vector<std::string> seen;
    // Each handler copies its own name but refers to the queue, the mutex and the list by
    // reference, so those locals must outlive the handlers. The sync further down makes sure the
    // posted work is over before the list is read.
    auto record = [&](std::string what) {
        return [&, what] {
            EXPECT_TRUE(queue->isCurrent());
            std::lock_guard lock(mutex);
            seen.push_back(what);
        };
    };
    DKSystemPowerNotificationManager manager({record("sleep"), record("awake"), record("power-off")}, queue);
    // With logind the flag is true before the event and false after it. For sleep both values have
    // a handler, for shutdown only true does, and an unknown signal name is ignored, so five calls
    // leave three entries.
    manager.notificationReceived("PrepareForSleep", true);
    manager.notificationReceived("PrepareForSleep", false);
    manager.notificationReceived("PrepareForShutdown", false);  // a cancelled shutdown is not a power-off
    manager.notificationReceived("PrepareForShutdown", true);
    manager.notificationReceived("SomethingElse", true);
    // The queue is serial, so this empty block runs only after the handlers posted before it, and
    // sync waits for it.
    queue->sync([] {});
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"sleep", "awake", "power-off"}));
}

TEST(UserNotifications, SkippedFilesTextsAndNoFailureWithoutANotificationService)
{
    // For a single file the text drops the number; from two on the number is part of the title.
    EXPECT_EQ(UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(1).title, "Unable to sync file.");
    auto plural = UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(2);
    EXPECT_EQ(plural.title, "Unable to sync 2 files.");
    EXPECT_EQ(plural.userInfo, (nlohmann::json{{"notificationType", "skippedFiles"}}));
    // Whether or not the session runs a notification service (or has a bus at all), scheduling returns
    // with an answer instead of failing the caller.
    UserNotificationCenter center;
    // The value of shown is left unchecked because it depends on the session. Only the second call
    // can be compared: it must give the same answer as the first.
    bool shown = center.scheduleNotification(plural);
    EXPECT_EQ(center.scheduleNotification(plural), shown);
}

TEST(AppUserDrivesPreferences, AbsentMeansReconnectAndResetRemovesOnlyTheFlags)
{
    TemporaryFolder folder;
    auto defaults = UserDefaults::create("com.orvane.test.app", folder.path());
    ASSERT_TRUE(defaults);
    ASSERT_TRUE((*defaults)->setObject("ClientId", "ID-1"));
    AppUserDrivesPreferences preferences(*defaults);
    // The two drives share user and domain and differ in UUID, from which the key is built, so a
    // choice made for one must not show up for the other.
    auto work = Drive::make("Work", "UUID-W", "/m/Work", "", "jo", "a.test", "a.test", "d", "", 1);
    auto home = Drive::make("Home", "UUID-H", "/m/Home", "", "jo", "a.test", "a.test", "d", "", 1);

    EXPECT_TRUE(preferences.shouldReconnect(*work));
    // A stored true is kept apart from no flag at all: both read as reconnect, but only the stored
    // one gives the removal below something to remove.
    preferences.setShouldReconnect(false, *work);
    preferences.setShouldReconnect(true, *home);
    EXPECT_FALSE(preferences.shouldReconnect(*work));
    // The key is spelled out instead of taken from keyFor, so a change to the prefix, which would
    // orphan choices already saved in users' files, makes this fail.
    EXPECT_EQ((*defaults)->objectForKey("OrvaneConnect-Drives-ShouldReconnect-UUID-W"), false);
    // Another store over the same file sees the choice: it lasts past the process.
    auto again = UserDefaults::create("com.orvane.test.app", folder.path());
    ASSERT_TRUE(again);
    EXPECT_FALSE(AppUserDrivesPreferences(*again).shouldReconnect(*work));

    preferences.removeShouldReconnectForDrive(*home);
    EXPECT_TRUE((*defaults)->objectForKey(AppUserDrivesPreferences::keyFor(*home)).is_null());
    // The flags live in the same store as other settings, so removal has to go by their key
    // prefix. The drive switched off above falls back to reconnecting, and ClientId must survive.
    preferences.removeAllShouldReconnect();
    EXPECT_TRUE(preferences.shouldReconnect(*work));
    EXPECT_EQ((*defaults)->stringForKey("ClientId"), "ID-1");

    // With no store the choice cannot be kept: setting it must be harmless, and the answer stays
    // at the default, true.
    AppUserDrivesPreferences withoutDefaults(nullptr);
    withoutDefaults.setShouldReconnect(false, *work);
    EXPECT_TRUE(withoutDefaults.shouldReconnect(*work));
}

TEST(CommandLineDrivesAdapter, PendingDriveViewFallsBackToTheDomainAndThePendingText)
{
    struct Case {
        std::optional<std::string> username;
        std::optional<std::string> domain;
        std::string expectedDomain;
        std::string expectedUsername;
    };
    // The user name falls back in two steps, first to the domain and then to the pending text,
    // while the domain has only the pending text behind it. In the second case the domain
    // therefore appears in both fields.
    const std::vector<Case> cases{
        {"jo", "https://acme.orvane.test", "https://acme.orvane.test", "jo"},
        {std::nullopt, "https://acme.orvane.test", "https://acme.orvane.test", "https://acme.orvane.test"},
        {std::nullopt, std::nullopt, "Pending...", "Pending..."},
    };
    for (const auto& testCase : cases) {
        PendingDrive pending;
        pending.driveID = "P-1";
        pending.driveName = "Team";
        pending.inputUsername = testCase.username;
        pending.inputDomainUrl = testCase.domain;
        auto view = CommandLineDrivesAdapter::pendingDriveView(pending);
        EXPECT_EQ(view.driveId, "P-1");
        EXPECT_EQ(view.driveName, "Team");
        EXPECT_EQ(view.domain, testCase.expectedDomain);
        EXPECT_EQ(view.username, testCase.expectedUsername);
    }
}

// The main window's sync switch as the usage report records it: going offline is "airplane_mode_enabled",
// going online "airplane_mode_disabled", module "app", with where the click came from.
TEST(AppSyncSwitchAnalytics, NamesTheSwitchAndWhereItCameFrom)
{
    // enabled is the state of syncing, the reverse of airplane mode: false, meaning syncing is
    // switched off, must give "airplane_mode_enabled".
    struct Case {
        bool enabled;
        int source;
        const char* name;
        int storedSource;
        const char* clickSource;
    };
    // Both directions are paired with both sources, so neither the name nor the source can be a
    // constant. The encoded event carries the source as a number, 6 or 5, and the properties carry
    // it as text.
    const Case cases[] = {{false, 6, "airplane_mode_enabled", 6, "bottombar"},
                          {true, 6, "airplane_mode_disabled", 6, "bottombar"},
                          {false, 5, "airplane_mode_enabled", 5, "contextmenu"},
                          {true, 5, "airplane_mode_disabled", 5, "contextmenu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.clickSource);
        auto event = AppSyncSwitch::analyticsEvent(c.enabled, c.source);
        ASSERT_TRUE(event);
        auto stored = event->encoded();
        EXPECT_EQ(stored["name"], c.name);
        EXPECT_EQ(stored["module"], "app");
        EXPECT_EQ(stored["actionSource"], c.storedSource);
        EXPECT_EQ(event->properties()["click_source"], c.clickSource);
        EXPECT_EQ(event->eventType(), AnalyticsEventType::general());
    }
}

// The skipped-files reminder counts once its delay has passed (a count that changes meanwhile is the one
// told), and tells the user only of skipped files that are there; a gone counter tells nothing.
TEST(SkippedFilesReminder, TellsTheCountFoundAfterTheDelayOnlyAboveZero)
{
    // An empty count stands for a counter that is gone, and an empty told means no notification
    // may be posted. Zero and gone have to end alike.
    struct Case {
        const char* name;
        std::optional<std::int64_t> countAfterScheduling;
        std::optional<UserNotification> told;
    };
    const Case cases[] = {{"three skipped", 3, UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(3)},
                          {"one skipped", 1, UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(1)},
                          {"none skipped", 0, std::nullopt},
                          {"counter gone", std::nullopt, std::nullopt}};
    auto queue = DispatchQueue::createSerial("com.orvane.tests.skipped-files-reminder");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Shared {
            std::mutex mutex;
            std::optional<std::int64_t> count = 7;  // what a count at scheduling time would tell
            std::vector<UserNotification> posted;
            bool counted = false;
        };
        // The state is shared with both callbacks, so it stays alive for a block still waiting on
        // the queue even if a failed assertion ends the test early.
        auto shared = std::make_shared<Shared>();
        SkippedFilesReminder::schedule(
            queue,
            [shared] {
                std::lock_guard lock(shared->mutex);
                shared->counted = true;
                return shared->count;
            },
            [shared](const UserNotification& notification) {
                std::lock_guard lock(shared->mutex);
                shared->posted.push_back(notification);
            },
            std::chrono::milliseconds(300));
        {
            std::lock_guard lock(shared->mutex);
            EXPECT_FALSE(shared->counted) << "counted before the delay";
            // Replaces the initial 7 while the 300 ms are still running. A reminder that had
            // counted too early would post 7 files, or post something where nothing is expected.
            shared->count = c.countAfterScheduling;
        }
        // counted turns true inside the counting callback, before any notification is posted. This
        // wait alone would be too early to look at posted, which is why the queue is drained next.
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(shared->mutex);
            return shared->counted;
        }, std::chrono::seconds(10)));
        queue->sync([] {});  // the post, if any, ran with the count
        std::lock_guard lock(shared->mutex);
        if (c.told) {
            ASSERT_EQ(shared->posted.size(), 1u);
            EXPECT_EQ(shared->posted.front(), *c.told);
        } else {
            EXPECT_TRUE(shared->posted.empty());
        }
    }
}
