// The notification walk through the application's notification centre and a notification service on the
// test's session bus: each notification is posted once the one before it was closed by the service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <systemd/sd-bus.h>

#include "App/Notifications/UserNotificationCenter.h"
#include "App/TestHarness/HarnessNotificationCatalogue.h"
#include "App/TestHarness/NotificationWalkResponses.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/App/support/FakeNotificationDaemon.h"

using namespace std::chrono_literals;

namespace {

// What the service sends when a notification goes: NotificationClosed (id, reason 2: dismissed).
bool closeNotification(std::uint32_t id)
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return false;
    int result = sd_bus_emit_signal(bus, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "NotificationClosed", "uu",
                                    id, 2u);
    sd_bus_flush_close_unref(bus);
    return result >= 0;
}

}  // namespace

TEST(NotificationWalk, EachNotificationFollowsTheClosingOfTheOneBefore)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run under dbus-run-session";
    auto daemon = FakeNotificationDaemon::start();
    ASSERT_TRUE(daemon) << "the notification service's name is taken";
    auto center = std::make_shared<UserNotificationCenter>();
    std::vector<UserNotification> list;
    for (const auto& entry : HarnessNotificationCatalogue::notifications())
        if (list.size() < 3)
            list.push_back(entry.notification);
    // The walk's two seconds are the scheduler's: here the next turn of the main queue.
    auto coordinator = DKLocalizedNotificationsCoordinator::create(
        list, [center](const UserNotification& notification) { center->scheduleNotification(notification); },
        [](std::chrono::milliseconds, std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); });
    auto responses = std::make_shared<NotificationWalkResponses>(coordinator);
    center->setDelegate(responses);
    coordinator->start();
    for (std::uint32_t shown = 1; shown <= list.size(); ++shown) {
        ASSERT_TRUE(MainQueue::runUntil([&] { return daemon->posted().size() >= shown; }, 10s)) << "notification " << shown;
        // Nothing more until this one is answered.
        MainQueue::runUntil([] { return false; }, 200ms);
        ASSERT_EQ(daemon->posted().size(), shown);
        EXPECT_EQ(daemon->posted().back().summary, list[shown - 1].title);
        ASSERT_TRUE(closeNotification(shown));
    }
    MainQueue::runUntil([] { return false; }, 300ms);
    EXPECT_EQ(daemon->posted().size(), list.size()) << "after the last one nothing more is posted";
    EXPECT_EQ(coordinator->nextIndex(), list.size());
}
