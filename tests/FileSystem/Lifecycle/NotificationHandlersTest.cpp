// The daemon's handlers of the application's notifications act only for their own drive and pass the
// offline-path changes on over the event bus.
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/Lifecycle/DKOfflineServiceExclusionChangedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceSubscribedPathsUpdatedEvent.h"
#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"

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

TEST(DaemonNotificationHandlers, ActOnlyForTheirDriveAndPassPathChangesOn)
{
    auto bus = OVListenersDispatcher::create();
    auto listener = std::make_shared<RecordingListener>();
    bus->addListener(listener);
    std::optional<bool> syncAvailable;
    DKOrvaneDriveNotificationHandlerDispatcher dispatcher;
    DaemonNotificationHandlers::registerHandlers(
        dispatcher, {[] { return std::string(kDrive); }, bus, [&](bool enabled) { syncAvailable = enabled; }});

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
    dispatcher.dispatch("drives_tokenChanged", token);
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

}  // namespace
