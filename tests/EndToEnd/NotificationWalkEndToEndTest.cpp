// The test mode's notification walk in the running application, under Xvfb: with the scenario's
// "generateAllNotifications" OrvaneConnect posts every notification of the harness's catalogue, in its
// order, each one once the notification service closed the one before it. The service is a fake one on
// the test's session bus, which closes each notification as it arrives (from its own connection: a
// closing sent from another one could reach the application before the answer that gave it the id).
#include <gtest/gtest.h>

#include "App/TestHarness/HarnessNotificationCatalogue.h"
#include "tests/App/support/FakeNotificationDaemon.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/WaitFor.h"

using namespace orvane_test;

namespace {

// Start-up under sanitizers, then the walk's two seconds before each notification on a loaded machine.
constexpr auto kFirstNotificationTimeout = std::chrono::seconds(60);
constexpr auto kNextNotificationTimeout = std::chrono::seconds(20);

}  // namespace

TEST(NotificationWalkEndToEnd, TheApplicationPostsEveryNotificationOfTheCatalogueInItsOrder)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: run under xvfb-run (ctest does)";
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest runs in a private session)";
    auto daemon = FakeNotificationDaemon::start();
    ASSERT_TRUE(daemon) << "the notification service's name is taken";
    std::vector<std::string> titles;
    for (const auto& entry : HarnessNotificationCatalogue::notifications())
        titles.push_back(entry.notification.title);
    ASSERT_EQ(titles.size(), 58u);

    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    world.addDisplayWithoutOpenGL();
    world.addEnvironment("ui_tests=enabled");
    world.addEnvironment("scenario=" + readAll(std::filesystem::path(ORVANE_UI_SCENARIOS_DIR) / "notifications.json"));
    ASSERT_TRUE(world.startApplication());

    for (std::uint32_t shown = 1; shown <= titles.size(); ++shown) {
        ASSERT_TRUE(waitFor([&] { return daemon->posted().size() >= shown; }, shown == 1 ? kFirstNotificationTimeout : kNextNotificationTimeout))
            << "notification " << shown << " (\"" << titles[shown - 1] << "\") was not posted\n"
            << world.applicationOutput();
        // One at a time: the next one waits for this one's closing.
        ASSERT_EQ(daemon->posted().size(), shown) << "posted before the one before it was closed";
        EXPECT_EQ(daemon->posted().back().summary, titles[shown - 1]) << "notification " << shown;
        daemon->close(shown);
    }
    EXPECT_FALSE(world.application.waitForExit(std::chrono::milliseconds(0)).has_value())
        << "the application ended during the walk\n" << world.applicationOutput();
}
