// The daemon's small rules: which launch arguments start it, what the drive reply's log line leaves out,
// how its own mount is found in the mount table, the alert the application gets, and the routing of
// the application's notifications.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Common/EventBus/OVEventType.h"
#include "FileSystem/Lifecycle/DKApplicationProvider.h"
#include "FileSystem/Lifecycle/DKOfflineServiceExclusionChangedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceSubscribedPathsUpdatedEvent.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotifier.h"
#include "FileSystem/Lifecycle/DaemonLaunch.h"
#include "FileSystem/Lifecycle/DaemonSession.h"
#include "FileSystem/Lifecycle/StaleMountRepair.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"

namespace {

// A well-formed drive id in lower case. The launch-argument cases also try the same id in
// capitals, which is accepted, and with "/x" appended, which is not.
constexpr const char* kUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The daemon's main thread runs main-queue work while it waits for signals: a task queued from another
// thread runs on the waiting thread (where it raises the awaited signal), and the wait returns that signal
// long before its time-out. With nothing queued and no signal, the wait ends at its time-out with none.
TEST(DaemonLaunch, TheSignalWaitRunsTheMainQueuesWork)
{
    // SIGUSR2 has to be blocked before anything raises it: its default action ends the process, so
    // an unblocked one would kill the test run instead of staying pending. The mask belongs to the
    // calling thread, and the thread started below inherits it.
    sigset_t signals, previous;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR2);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &signals, &previous), 0);
    // Puts the old mask back however the test ends, an early return from a failed ASSERT included.
    // It is created only once the mask has been changed, so it never restores an unfilled set.
    struct RestoreMask {
        sigset_t mask;
        ~RestoreMask() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};

    EXPECT_EQ(daemonlifecycle::DaemonLaunch::runMainQueueUntilSignal(signals, std::chrono::milliseconds(30)), std::nullopt);

    // Taken here and copied into the task, because pthread_self() inside the task names whichever
    // thread runs it. Comparing the two shows where the task ran.
    const pthread_t waiting = ::pthread_self();
    std::atomic<bool> ranOnMainThread{false};
    std::thread poster([&] {
        DispatchQueue::main()->async([&, waiting] {
            ranOnMainThread = ::pthread_equal(::pthread_self(), waiting) && MainQueue::isMainThread();
            ::pthread_kill(waiting, SIGUSR2);  // blocked here: stays pending for the wait
        });
    });
    // Joining before the wait guarantees that the task is already queued when the wait starts. It
    // also relies on async() returning without waiting for the task, since this thread can't run
    // main-queue work while it is in join().
    poster.join();
    // The pending signal ends the wait at once; a wait that missed it would last its whole bound.
    constexpr auto kBound = std::chrono::seconds(60);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(daemonlifecycle::DaemonLaunch::runMainQueueUntilSignal(signals, kBound), SIGUSR2);
    // Half the bound, 30 seconds, leaves room for a slow machine and still tells a wait ended by
    // the signal from one that ran to its time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound / 2);
    EXPECT_TRUE(ranOnMainThread);
}

TEST(DaemonLaunch, LaunchArgumentsNeedAllThreeAndAUUIDDriveId)
{
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
    };
    // The order of the pairs doesn't matter, and the endpoints may be plain text such as "a". The
    // drive id is the strict one: the whole value must be a UUID, so an empty one, a relative path
    // and a UUID followed by "/x" are each refused.
    const std::vector<Case> cases = {
        {{"-apiEndpoint", "ipc://a", "-notificationsEndpoint", "ipc://n", "-driveId", kUUID}, true},
        {{"-driveId", "0F8FAD5B-D9CB-469F-A165-70867728950E", "-apiEndpoint", "a", "-notificationsEndpoint", "n"}, true},
        {{"-apiEndpoint", "ipc://a", "-notificationsEndpoint", "ipc://n"}, false},
        {{"-apiEndpoint", "ipc://a", "-notificationsEndpoint", "ipc://n", "-driveId", "../../etc"}, false},
        {{"-apiEndpoint", "ipc://a", "-notificationsEndpoint", "ipc://n", "-driveId", ""}, false},
        {{"-apiEndpoint", "ipc://a", "-notificationsEndpoint", "ipc://n", "-driveId", "0f8fad5b-d9cb-469f-a165-70867728950e/x"}, false},
        {{"-apiEndpoint", "ipc://a", "-driveId", kUUID}, false},
    };
    for (const auto& testCase : cases) {
        auto launch = daemonlifecycle::DaemonLaunch::launchArguments(testCase.arguments);
        EXPECT_EQ(launch.has_value(), testCase.accepted) << testing::PrintToString(testCase.arguments);
    }
    // The table checks only acceptance. Its first case is parsed again to see that each value
    // lands in its own field, which swapped endpoints would fail.
    auto launch = daemonlifecycle::DaemonLaunch::launchArguments(cases[0].arguments);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->serverAPIEndpoint, "ipc://a");
    EXPECT_EQ(launch->serverNotificationsEndpoint, "ipc://n");
    EXPECT_EQ(launch->driveId, kUUID);
}

TEST(DaemonSession, DriveDetailsLogLeavesOutTokensAndPasswords)
{
    // The secrets sit at different depths and under different spellings: directly under "token",
    // two levels down as "proxyPassword", and as a capitalised "Password" in an object within an
    // array. A redaction that looked only at the top level, or skipped arrays, would leak at least
    // one.
    nlohmann::json reply = {
        {"drive", {{"driveName", "D"}, {"mountPoint", "/home/jo/Orvane/D"}}},
        {"token", {{"accessToken", "access-8f2c"}, {"refreshToken", "refresh-77ab"}, {"uuid", "u"}}},
        {"preferences", {{"proxy", {{"proxyPassword", "sealed-pw-19"}, {"host", "h"}}},
                         {"lists", nlohmann::json::array({nlohmann::json{{"Password", "deep-pw-42"}}})}}}};
    auto redacted = daemonlifecycle::DaemonSession::redactedDriveDetails(reply);
    auto text = redacted.dump();
    // Searching the dumped text finds a secret wherever it is left, even under another key.
    for (const char* secret : {"access-8f2c", "refresh-77ab", "sealed-pw-19", "deep-pw-42"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    // Redaction must stay narrow: the drive part is unchanged, and the host next to the removed
    // proxy password survives for the log.
    EXPECT_EQ(redacted["drive"], reply["drive"]);
    EXPECT_EQ(redacted["preferences"]["proxy"]["host"], "h");
}

TEST(DaemonSession, PicksTheDrivesCloudConfigurationByDomainAndUserId)
{
    // The outer key is the domain and the inner key is the user id as text, so the number 7 passed
    // below has to find "7".
    nlohmann::json reply = {{"https://acme.example.com", {{"7", {{"tdp.subnet", true}}}, {"8", "not a dictionary"}}}};
    EXPECT_EQ(daemonlifecycle::DaemonSession::driveCloudConfiguration(reply, "https://acme.example.com", 7),
              (nlohmann::json{{"tdp.subnet", true}}));
    // The entry is returned as it stands, even when it isn't an object, so a caller has to check
    // its type before reading fields from it.
    EXPECT_EQ(daemonlifecycle::DaemonSession::driveCloudConfiguration(reply, "https://acme.example.com", 8), nlohmann::json("not a dictionary"));
    // An unknown user, an unknown domain, no user id and a reply that isn't an object all give an
    // empty result rather than an exception.
    EXPECT_FALSE(daemonlifecycle::DaemonSession::driveCloudConfiguration(reply, "https://acme.example.com", 9));
    EXPECT_FALSE(daemonlifecycle::DaemonSession::driveCloudConfiguration(reply, "https://other.example.com", 7));
    EXPECT_FALSE(daemonlifecycle::DaemonSession::driveCloudConfiguration(reply, "https://acme.example.com", std::nullopt));
    EXPECT_FALSE(daemonlifecycle::DaemonSession::driveCloudConfiguration(nlohmann::json::array(), "https://acme.example.com", 7));
}

// The application keys the configurations by the drive's actual domain, by its domain only when it has none;
// the daemon looks them up the same way at its start and at each update.
TEST(DaemonSession, LooksUpTheConfigurationUnderTheActualDomainElseTheDomain)
{
    using daemonlifecycle::DaemonSession;
    EXPECT_EQ(DaemonSession::configurationDomain("https://eu.acme.example.com", "https://acme.example.com"),
              "https://eu.acme.example.com");
    EXPECT_EQ(DaemonSession::configurationDomain("", "https://acme.example.com"), "https://acme.example.com");
    nlohmann::json reply = {{"https://eu.acme.example.com", {{"7", {{"redEnabled", true}}}}}};
    // The reply has no entry for the plain domain, so this lookup succeeds only if the actual
    // domain was chosen.
    EXPECT_EQ(DaemonSession::driveCloudConfiguration(
                  reply, DaemonSession::configurationDomain("https://eu.acme.example.com", "https://acme.example.com"), 7),
              (nlohmann::json{{"redEnabled", true}}));
}

TEST(StaleMountRepair, FindsOnlyTheMountAtExactlyThePath)
{
    // In this format the mount point is the fifth field and the type follows the lone "-". The
    // second line has an extra "shared:1" before the dash and the others don't, so the type can't
    // be read at a fixed position. A space in a path is written as \040.
    const std::string mountInfo =
        "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
        "80 22 0:50 / /tmp/t/Orvane/My\\040Drive rw,nosuid,nodev shared:1 - fuse.orvanefs My rw,user_id=0\n"
        "81 22 0:51 / /tmp/t/Orvane/Other rw - fuse.orvanefs Other rw\n"
        "82 22 0:52 / /tmp/t/Orvane/Disk rw - ext4 /dev/sda1 rw\n";
    EXPECT_EQ(StaleMountRepair::mountTypeAt(mountInfo, "/tmp/t/Orvane/My Drive"), "fuse.orvanefs");
    // A trailing slash makes no difference to the match.
    EXPECT_EQ(StaleMountRepair::mountTypeAt(mountInfo, "/tmp/t/Orvane/My Drive/"), "fuse.orvanefs");
    EXPECT_EQ(StaleMountRepair::mountTypeAt(mountInfo, "/tmp/t/Orvane/Disk"), "ext4");
    // "/tmp/t/Orvane/My" is only the beginning of a mounted path, and "/tmp/t/Orvane" is only a
    // parent of some. Neither may count as a mount.
    EXPECT_FALSE(StaleMountRepair::mountTypeAt(mountInfo, "/tmp/t/Orvane/My"));
    EXPECT_FALSE(StaleMountRepair::mountTypeAt(mountInfo, "/tmp/t/Orvane"));
    // Nothing mounted at a fresh folder: the repair has nothing to do.
    EXPECT_TRUE(StaleMountRepair::repair(std::filesystem::temp_directory_path() / "orvane-no-mount-here"));
}

TEST(DKAlertInfo, SerializesOnlyTheTextsThatAreSet)
{
    // The button title has a default, so it is present even in an empty alert, while unset texts
    // are left out rather than written as empty strings.
    EXPECT_EQ(DKAlertInfo{}.serialized(), (nlohmann::json{{"DKAlert", {{"buttonTitle", "OK"}}}}));
    DKAlertInfo alert{"Retry", "Message", "Details"};
    EXPECT_EQ(alert.serialized(), (nlohmann::json{{"DKAlert", {{"buttonTitle", "Retry"}, {"msgText", "Message"},
                                                                 {"informText", "Details"}}}}));
}

// Keeps what it was given, so the test can count the runs. The dispatcher matches name() against
// the "name" field of a notification. The list has no lock and is filled on the dispatcher's
// queue, so read it only after waitForOperations().
class RecordingOperation : public OrvaneFileSystemOperation {
public:
    std::string name() const override { return "unmount"; }
    bool execute(const nlohmann::json& parameters, Error*) override
    {
        received.push_back(parameters);
        return true;
    }
    std::vector<nlohmann::json> received;
};

TEST(DKOrvaneDriveNotificationHandlerDispatcher, RoutesFileSystemInfoByOperationName)
{
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    auto operation = std::make_shared<RecordingOperation>();
    dispatcher.registerFileSystemOperation(operation);
    std::vector<nlohmann::json> other;
    dispatcher.registerHandler("drives_tokenChanged", [&](const nlohmann::json& params) { other.push_back(params); });

    EXPECT_TRUE(dispatcher.dispatch("filesystem_info", {{"name", "unmount"}, {"driveName", "D"}}));
    // The result says whether the notification's name is known, not whether an operation ran:
    // "refresh" has no operation and the next call has no parameters, yet both return true. The
    // count of one below shows that neither reached the "unmount" operation.
    EXPECT_TRUE(dispatcher.dispatch("filesystem_info", {{"name", "refresh"}}));
    EXPECT_TRUE(dispatcher.dispatch("filesystem_info", nullptr));
    EXPECT_TRUE(dispatcher.dispatch("drives_tokenChanged", {{"driveId", "x"}}));
    EXPECT_FALSE(dispatcher.dispatch("unknown", {}));
    dispatcher.waitForOperations();  // the operations run on the dispatcher's queue
    ASSERT_EQ(operation->received.size(), 1u);
    EXPECT_EQ(operation->received[0]["driveName"], "D");
    EXPECT_EQ(other.size(), 1u);
}

TEST(DKApplicationProvider, NamesTheCallerByItsExecutableAndForgetsReusedProcessIds)
{
    // mkdtemp() overwrites the six X's in place, so it needs a writable string, and the path is
    // taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-proc-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    std::filesystem::path proc = pattern;
    std::filesystem::create_directories(proc / "42");
    // The link's target need not exist: the provider has to report where the link points, spaces
    // included, without opening it.
    std::filesystem::create_symlink("/opt/office/Word Processor", proc / "42" / "exe");
    auto now = DKApplicationProvider::Clock::now();
    // The clock returns the local variable by reference, so moving "now" forward ages the cache
    // without sleeping.
    DKApplicationProvider provider(proc, [&] { return now; });

    auto information = provider.applicationInformationForPID(42);
    ASSERT_TRUE(information);
    EXPECT_EQ(information->applicationPath, "/opt/office/Word Processor");
    EXPECT_FALSE(provider.applicationInformationForPID(43)) << "no such process";
    EXPECT_FALSE(provider.applicationInformationForPID(-1));

    // The process id goes to another program: the cached path holds until it expires.
    std::filesystem::remove(proc / "42" / "exe");
    std::filesystem::create_symlink("/usr/bin/editor", proc / "42" / "exe");
    EXPECT_EQ(provider.processPathForPID(42), "/opt/office/Word Processor");
    // One second past the limit, so the test doesn't depend on whether an entry of exactly that
    // age still counts as fresh.
    now += DKApplicationProvider::kPathCacheExpiration + std::chrono::seconds(1);
    EXPECT_EQ(provider.processPathForPID(42), "/usr/bin/editor");

    // With its defaults the provider looks at real processes. The name expected below is that of
    // the test executable, so renaming the executable breaks this check.
    DKApplicationProvider real;
    auto self = real.applicationInformationForPID(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(std::filesystem::path(self->applicationPath).filename(), "OrvaneLifecycleTests");
    std::filesystem::remove_all(proc);
}

TEST(DaemonBusEvents, CarryTheirFieldsAndMatchOnlyTheirOwnType)
{
    // One list is empty and the other is not, so swapping the two arguments would show.
    auto updated = DKOfflineServiceSubscribedPathsUpdatedEvent::eventWithSubscribedPaths({}, {"/Team/x"});
    EXPECT_TRUE(updated->subscribedPaths().empty());
    EXPECT_EQ(updated->excludedPaths(), (std::vector<std::string>{"/Team/x"}));
    auto moved = DKOfflineServiceExclusionChangedEvent::eventWithSource("/a", "/b");
    EXPECT_EQ(moved->source(), "/a");
    EXPECT_EQ(moved->target(), "/b");
    EXPECT_TRUE(OVEventType::of<DKOfflineServiceExclusionChangedEvent>().matches(*moved));
    EXPECT_FALSE(OVEventType::of<DKOfflineServiceExclusionChangedEvent>().matches(*updated));
}

}  // namespace
