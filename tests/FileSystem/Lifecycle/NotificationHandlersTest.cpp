// The daemon's handlers of the application's notifications act only for their own drive and pass the
// offline-path changes on over the event bus.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Common/UserInfo/OrvaneUserInfo.h"
#include "tests/support/WaitFor.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceExclusionChangedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceSubscribedPathsUpdatedEvent.h"
#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

constexpr const char* kDrive = "6c1b2f0e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";

class RecordingListener : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<const OVEvent>> events;
};

// Whether the dispatcher's close begins within 30 seconds: it then refuses new notifications, which a
// "probe" (a handler the test registered, which does nothing) tells.
bool closeBegins(DKOrvaneDriveNotificationHandlerDispatcher& dispatcher)
{
    return waitFor([&] { return !dispatcher.dispatch("probe", nlohmann::json::object()); }, std::chrono::seconds(30));
}

TEST(DaemonNotificationHandlers, ActOnlyForTheirDriveAndPassPathChangesOn)
{
    auto bus = OVListenersDispatcher::create();
    auto listener = std::make_shared<RecordingListener>();
    bus->addListener(listener);
    std::optional<bool> syncAvailable;
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    int tokensTaken = 0;
    DaemonNotificationHandlers::registerHandlers(
        dispatcher, {[] { return std::string(kDrive); }, bus, [&](bool enabled) { syncAvailable = enabled; },
                     [&] { ++tokensTaken; }, nullptr, ""});

    auto user = OrvaneUserInfo::getCurrentUser();
    user->updateWithDictionary({{"drive", {{"driveId", kDrive}, {"driveName", "D"}}},
                                {"token", {{"uuid", kDrive}, {"accessToken", "old"}}}});
    nlohmann::json token = {{"driveId", kDrive}, {"accessToken", "new"}, {"domain", "acme.example.com"},
                            {"refreshToken", "r"}, {"userId", 7}, {"workgroupID", "wg"}};
    auto other = token;
    other["driveId"] = "another";
    auto incomplete = token;
    incomplete.erase("workgroupID");
    incomplete["accessToken"] = "incomplete";
    dispatcher.dispatch("drives_tokenChanged", other);
    dispatcher.dispatch("drives_tokenChanged", incomplete);
    EXPECT_EQ(user->account()->token->accessToken, "old");
    EXPECT_EQ(tokensTaken, 0);
    dispatcher.dispatch("drives_tokenChanged", token);
    EXPECT_EQ(tokensTaken, 1);
    EXPECT_EQ(user->account()->token->accessToken, "new");
    EXPECT_EQ(user->account()->token->workgroupID, "wg");
    EXPECT_EQ(user->account()->token->userId, 7u);

    nlohmann::json paths = {{"driveId", kDrive},
                            {"subscribedPaths",
                             {{{"path", "/a"}, {"status", 1}}, {{"status", 1}}, {{"path", "/x"}, {"status", 8}},
                              {{"path", "/b"}, {"status", 4}}, {{"path", "/c"}, {"status", 2}}}}};
    auto otherPaths = paths;
    otherPaths["driveId"] = "another";
    dispatcher.dispatch("offline_subscribedPathsUpdated", otherPaths);
    dispatcher.dispatch("offline_subscribedPathsUpdated", paths);
    dispatcher.dispatch("offline_exclusionChanged", {{"driveId", kDrive}, {"source", "/x"}, {"target", "/y"}});
    ASSERT_TRUE(listener->waitForCount(2));
    std::lock_guard lock(listener->mutex);
    ASSERT_EQ(listener->events.size(), 2u);
    for (auto& event : listener->events) {
        if (auto updated = std::dynamic_pointer_cast<const DKOfflineServiceSubscribedPathsUpdatedEvent>(event)) {
            EXPECT_EQ(updated->subscribedPaths(), (std::vector<std::string>{"/a", "/b"}));
            EXPECT_EQ(updated->excludedPaths(), (std::vector<std::string>{"/x"}));
        } else {
            auto moved = std::dynamic_pointer_cast<const DKOfflineServiceExclusionChangedEvent>(event);
            ASSERT_TRUE(moved);
            EXPECT_EQ(moved->target(), "/y");
        }
    }

    dispatcher.dispatch("connection_status_change", {{"syncEnabled", true}});
    EXPECT_EQ(syncAvailable, true);
    dispatcher.dispatch("connection_status_change", nlohmann::json::object());
    EXPECT_EQ(syncAvailable, false);
}

// The drive's entry of a configuration update reaches the user info and the bus; other domains and
// users, and entries that are no dictionaries, change nothing.
TEST(DaemonNotificationHandlers, ACloudConfigurationUpdateOfTheDriveIsPassedOn)
{
    auto bus = OVListenersDispatcher::create();
    auto listener = std::make_shared<RecordingListener>();
    bus->addListener(listener);
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    DaemonNotificationHandlers::registerHandlers(dispatcher, {[] { return std::string(kDrive); }, bus, nullptr,
                                                              nullptr, nullptr, ""});
    auto user = OrvaneUserInfo::getCurrentUser();
    user->updateWithDictionary({{"drive",
                                 {{"driveId", kDrive},
                                  {"driveName", "D"},
                                  {"domainURL", "acme.example.com"},
                                  {"actualDomainURL", "https://acme.example.com"},
                                  {"userId", 7}}},
                                {"token", {{"uuid", kDrive}, {"accessToken", "t"}}}});
    user->setCloudConfiguration(std::nullopt);
    const nlohmann::json mine = {{"redEnabled", false}, {"netWarnSettings", {{"a", 1}}}, {"maxFileSize", 5}};
    for (const nlohmann::json& ignored :
         {nlohmann::json{{"https://other.example.com", {{"7", mine}}}}, nlohmann::json{{"https://acme.example.com", {{"8", mine}}}},
          nlohmann::json{{"https://acme.example.com", {{"7", "not a dictionary"}}}}, nlohmann::json::array()}) {
        EXPECT_FALSE(DaemonNotificationHandlers::cloudConfigurationUpdated(ignored, bus)) << ignored.dump();
    }
    EXPECT_FALSE(user->cloudConfiguration());
    EXPECT_TRUE(dispatcher.dispatch("drives_cloud_configuration_update", {{"https://acme.example.com", {{"7", mine}}}}));
    EXPECT_EQ(user->cloudConfiguration(), mine);
    ASSERT_TRUE(listener->waitForCount(1));
    std::lock_guard lock(listener->mutex);
    ASSERT_EQ(listener->events.size(), 1u);
    auto updated = std::dynamic_pointer_cast<const DKCloudConfigurationUpdatedEvent>(listener->events[0]);
    ASSERT_TRUE(updated);
    EXPECT_FALSE(updated->redEnabled());
    EXPECT_EQ(updated->domain(), "https://acme.example.com");
    EXPECT_EQ(updated->userID(), "7");
    EXPECT_EQ(updated->netWarnings(), (nlohmann::json{{"a", 1}}));
    EXPECT_EQ(updated->values().maxFileSize, nlohmann::json(5));
    EXPECT_FALSE(updated->values().syncSizeLimit);

    // A drive the service gave no actual domain: the application keys its configuration by the domain.
    user->updateWithDictionary({{"drive",
                                 {{"driveId", kDrive}, {"driveName", "D"}, {"domainURL", "127.0.0.1:4443"}, {"actualDomainURL", ""}, {"userId", 7}}},
                                {"token", {{"uuid", kDrive}, {"accessToken", "t"}}}});
    const nlohmann::json local = {{"redEnabled", true}, {"localReadEventsEnabled", true}};
    EXPECT_FALSE(DaemonNotificationHandlers::cloudConfigurationUpdated({{"", {{"7", mine}}}}, bus));
    EXPECT_TRUE(DaemonNotificationHandlers::cloudConfigurationUpdated({{"127.0.0.1:4443", {{"7", local}}}}, bus));
    EXPECT_EQ(user->cloudConfiguration(), local);
}

// A drive without an actual domain is keyed by its domain, as the application keys its configuration.
TEST(DaemonNotificationHandlers, ADriveWithoutAnActualDomainTakesTheEntryOfItsDomain)
{
    auto bus = OVListenersDispatcher::create();
    auto listener = std::make_shared<RecordingListener>();
    bus->addListener(listener);
    auto user = OrvaneUserInfo::getCurrentUser();
    user->updateWithDictionary({{"drive",
                                 {{"driveId", kDrive},
                                  {"driveName", "D"},
                                  {"domainURL", "127.0.0.1:8443"},
                                  {"actualDomainURL", ""},
                                  {"userId", 7}}},
                                {"token", {{"uuid", kDrive}, {"accessToken", "t"}}}});
    user->setCloudConfiguration(std::nullopt);
    const nlohmann::json mine = {{"redEnabled", false}};
    EXPECT_FALSE(DaemonNotificationHandlers::cloudConfigurationUpdated({{"", {{"7", mine}}}}, bus));
    EXPECT_TRUE(DaemonNotificationHandlers::cloudConfigurationUpdated({{"127.0.0.1:8443", {{"7", mine}}}}, bus));
    EXPECT_EQ(user->cloudConfiguration(), mine);
    ASSERT_TRUE(listener->waitForCount(1));
    std::lock_guard lock(listener->mutex);
    auto updated = std::dynamic_pointer_cast<const DKCloudConfigurationUpdatedEvent>(listener->events.at(0));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->domain(), "127.0.0.1:8443");
    EXPECT_FALSE(updated->redEnabled());
}

}  // namespace

// The operations of the offline notifications run one at a time in arrival order: the last subscribed
// paths the application sent are the ones the drive ends with.
TEST(DaemonNotificationHandlers, OfflineUpdatesArriveOnTheBusInTheirOrder)
{
    auto bus = OVListenersDispatcher::create();
    auto listener = std::make_shared<RecordingListener>();
    auto delivery = DispatchQueue::createSerial("test.delivery");
    bus->addListener(listener, std::nullopt, std::nullopt, delivery);
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    DaemonNotificationHandlers::registerHandlers(dispatcher, {[] { return std::string(kDrive); }, bus, nullptr,
                                                              nullptr, nullptr, ""});
    constexpr int kUpdates = 40;
    for (int index = 0; index < kUpdates; ++index)
        dispatcher.dispatch("offline_subscribedPathsUpdated",
                            {{"driveId", kDrive},
                             {"subscribedPaths", {{{"path", "/p" + std::to_string(index)}, {"status", 1}}}}});
    ASSERT_TRUE(listener->waitForCount(kUpdates));
    std::lock_guard lock(listener->mutex);
    for (int index = 0; index < kUpdates; ++index) {
        auto updated = std::dynamic_pointer_cast<const DKOfflineServiceSubscribedPathsUpdatedEvent>(listener->events[index]);
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->subscribedPaths(), (std::vector<std::string>{"/p" + std::to_string(index)})) << index;
    }
}

// Returned operations never overlap: the second waits for the first even while the first is still busy.
TEST(DKOrvaneDriveNotificationHandlerDispatcher, RunsReturnedOperationsOneAtATime)
{
    struct Slow final : DKOrvaneDriveNotificationHandlerProtocol {
        Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override
        {
            int index = notification.params().value("index", -1);
            return [this, index] {
                std::unique_lock lock(mutex);
                started.push_back(index);
                ++running;
                maxRunning = std::max(maxRunning, running);
                changed.notify_all();
                // The first waits (bounded) for a second one to start beside it.
                if (index == 0)
                    changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return started.size() > 1; });
                --running;
            };
        }
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<int> started;
        int running = 0;
        int maxRunning = 0;
    };
    auto handler = std::make_shared<Slow>();
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    dispatcher.registerHandler(handler, "offline_exclusionChanged");
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(dispatcher.dispatch("offline_exclusionChanged", {{"index", index}}));
    dispatcher.waitForOperations();
    std::lock_guard lock(handler->mutex);
    EXPECT_EQ(handler->started, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(handler->maxRunning, 1);
}

// The application repeats its unmount request until it hears from the daemon, and a repeat may come
// while the daemon ends: once the dispatcher is closed no request reaches the operation (the mounter is
// destroyed next), and the close returns only after the request running then has ended.
TEST(DKOrvaneDriveNotificationHandlerDispatcher, AClosedDispatcherRunsNoRepeatedUnmountAndWaitsForTheRunningOne)
{
    struct Unmount final : OrvaneFileSystemOperation {
        std::string name() const override { return "unmount"; }
        bool execute(const nlohmann::json&, Error*) override
        {
            std::unique_lock lock(mutex);
            ++runs;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });  // the first unmount's work
            return true;
        }
        std::mutex mutex;
        std::condition_variable changed;
        int runs = 0;
        bool released = false;
    };
    auto unmount = std::make_shared<Unmount>();
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    dispatcher.registerFileSystemOperation(unmount);
    // A notification done at once, which tells from outside when the close has begun.
    dispatcher.registerHandler("probe", [](const nlohmann::json&) {});
    const nlohmann::json request = {{"name", "unmount"}, {"driveName", "D"}};
    ASSERT_TRUE(dispatcher.dispatch(DKOrvaneDriveNotificationHandlerDispatcher::kFileSystemInfo, request));
    {
        std::unique_lock lock(unmount->mutex);
        ASSERT_TRUE(unmount->changed.wait_for(lock, std::chrono::seconds(30), [&] { return unmount->runs == 1; }));
    }
    // Two repeats wait behind the running unmount when the daemon's end closes the dispatcher.
    EXPECT_TRUE(dispatcher.dispatch(DKOrvaneDriveNotificationHandlerDispatcher::kFileSystemInfo, request));
    EXPECT_TRUE(dispatcher.dispatch(DKOrvaneDriveNotificationHandlerDispatcher::kFileSystemInfo, request));
    std::atomic<bool> closed{false};
    std::thread closing([&] {
        dispatcher.close();
        closed = true;
    });
    // The running unmount is let go only once the close has begun: released sooner, the repeats would
    // run before the close and say nothing of it.
    EXPECT_TRUE(closeBegins(dispatcher));
    EXPECT_FALSE(closed) << "the close did not wait for the running unmount";
    {
        std::lock_guard lock(unmount->mutex);
        unmount->released = true;
        unmount->changed.notify_all();
    }
    closing.join();
    EXPECT_FALSE(dispatcher.dispatch(DKOrvaneDriveNotificationHandlerDispatcher::kFileSystemInfo, request));
    dispatcher.waitForOperations();
    std::lock_guard lock(unmount->mutex);
    EXPECT_EQ(unmount->runs, 1) << "a repeated unmount ran after the close";
}

// An upload notification's handler runs at once on the IPC thread and reaches the drive's components,
// which the daemon's end destroys right after the close: the close returns only once the handler running
// then has ended, so the components it uses are still there (AddressSanitizer reports the use otherwise).
TEST(DKOrvaneDriveNotificationHandlerDispatcher, AClosedDispatcherWaitsForTheRunningUploadNotificationBeforeTheComponentsGo)
{
    struct Components {
        std::vector<std::string> notifications;
    };
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
    };
    auto gate = std::make_shared<Gate>();
    auto components = std::make_unique<Components>();
    std::mutex componentsMutex;  // guards the pointer only, as the daemon's state does
    Components* current = components.get();
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    dispatcher.registerHandler("upload_progress", [&, gate](const nlohmann::json& params) {
        Components* reached = nullptr;
        {
            std::lock_guard lock(componentsMutex);
            reached = current;
        }
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->released; });  // the upload's work
        if (reached)
            reached->notifications.push_back(params.value("path", ""));
    });
    dispatcher.registerHandler("probe", [](const nlohmann::json&) {});
    std::thread ipc([&] { dispatcher.dispatch("upload_progress", {{"path", "/Documents/report.pdf"}}); });
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->entered; }));
    }
    // The daemon's end: close, then the components go.
    std::atomic<bool> closed{false};
    std::thread ending([&] {
        dispatcher.close();
        closed = true;
        std::lock_guard lock(componentsMutex);
        current = nullptr;
        components.reset();
    });
    EXPECT_TRUE(closeBegins(dispatcher));
    EXPECT_FALSE(closed) << "the close did not wait for the running handler";
    {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    }
    ipc.join();
    ending.join();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dispatcher.dispatch("upload_progress", {{"path", "/Documents/late.pdf"}}));
}

// A handler that ends the daemon closes the dispatcher from its own thread: the close does not wait for
// that handler, only for the others.
TEST(DKOrvaneDriveNotificationHandlerDispatcher, AHandlerThatEndsTheDaemonClosesWithoutWaitingForItself)
{
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    std::atomic<bool> closedInside{false};
    dispatcher.registerHandler("drives_tokenChanged", [&](const nlohmann::json&) {
        dispatcher.close();
        closedInside = true;
    });
    std::thread ipc([&] { dispatcher.dispatch("drives_tokenChanged", nlohmann::json::object()); });
    ipc.join();  // a close that waited for its own handler would hang here
    EXPECT_TRUE(closedInside);
    EXPECT_FALSE(dispatcher.dispatch("drives_tokenChanged", nlohmann::json::object()));
}
