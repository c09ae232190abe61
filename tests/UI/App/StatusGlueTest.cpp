// The application's status glue over the real event bus and a connection monitor of its own: a drive
// the drives service reports unmounted is stable again (quality 0), so the tray icon drops its
// poor-connection mark; other drives and other events are left alone.
#include <gtest/gtest.h>

#include <chrono>

#include "App/StatusBar/UnmountedDriveConnectionQuality.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "tests/support/WaitFor.h"

namespace {

std::shared_ptr<Drive> drive(const std::string& uuid)
{
    return Drive::make("Team", uuid, "/tmp/Team", "", "user", "example.com", "example.com", "device", "/", 1);
}

}  // namespace

TEST(UnmountedDriveConnectionQuality, AnUnmountedDriveIsStableAgain)
{
    auto monitor = ConnectionMonitor::create(DispatchQueue::createSerial("com.orvane.tests.monitor"));
    auto bus = OVListenersDispatcher::create();
    auto listener = UnmountedDriveConnectionQuality::start(bus, monitor);
    monitor->setConnectionQuality(ConnectionQuality::unstable, "a");
    monitor->setConnectionQuality(ConnectionQuality::unstable, "b");
    ASSERT_TRUE(monitor->isAnyConnectionUnstable());

    bus->fireEvent(std::make_shared<DrivesServiceMountedDriveEvent>(drive("b"), nullptr));  // not this event
    bus->fireEvent(std::make_shared<DrivesServiceUnmountedDriveEvent>(drive("a"), nullptr));
    ASSERT_TRUE(waitFor([&] { return !monitor->isConnectionUnstableForDriveId("a"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(monitor->isConnectionUnstableForDriveId("b"));
}
