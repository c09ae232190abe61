// Distributed notifications over the D-Bus session bus: two centers (as two processes would have) see a
// notification posted by either, only for the names they observe.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "Platform/Notifications/DistributedNotificationCenter.h"

using namespace std::chrono_literals;

TEST(DistributedNotificationCenter, ObserversOfANameReceiveItsUserInfo)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session bus";
    // Each center stands for one process; both observe and only one posts.
    auto poster = DistributedNotificationCenter::create();
    auto listener = DistributedNotificationCenter::create();
    ASSERT_TRUE(poster->isAvailable());
    ASSERT_TRUE(listener->isAvailable());

    auto queue = DispatchQueue::createSerial("com.orvane.test.notifications");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, nlohmann::json>> received;
    auto record = [&](const std::string& name, const nlohmann::json& userInfo) {
        // The queue runs this while the test thread waits, so the list needs the mutex.
        std::lock_guard lock(mutex);
        received.emplace_back(name, userInfo);
        changed.notify_all();
    };
    listener->addObserver("OrvaneIPCConfigChanged", queue, record);
    auto other = listener->addObserver("SomethingElse", queue, record);
    // Takes away the only observer of this name, so nothing posted under it may arrive.
    listener->removeObserver(other);
    poster->addObserver("OrvaneIPCConfigChanged", queue, record);

    // Posted before the awaited notification, so a stray delivery has the chance to be recorded
    // first and fail the name check.
    poster->postNotificationName("SomethingElse", {{"ignored", true}});
    poster->postNotificationName("OrvaneIPCConfigChanged", {{"api", "ipc:///x"}});
    std::unique_lock lock(mutex);
    // Two deliveries are expected from one post: one at the listener and one at the poster, which
    // observes the name as well.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return received.size() >= 2; }));
    for (const auto& [name, userInfo] : received) {
        EXPECT_EQ(name, "OrvaneIPCConfigChanged");
        EXPECT_EQ(userInfo, (nlohmann::json{{"api", "ipc:///x"}}));
    }
}
