// The desktop appearance from a fake settings portal on the test's own session bus (the ctest runs this
// under dbus-run-session): the portal's "color-scheme" read at start, and its SettingChanged signal
// reaching the observers on the main queue. Without a portal the palette answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QApplication>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/SystemThemeObserver.h"
#include "tests/support/FakeSettingsPortal.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "OrvaneSystemThemeObserverTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace

TEST(SystemThemeObserver, FollowsThePortalsColorSchemeAndItsChanges)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    application();
    FakeSettingsPortal portal(1);
    ASSERT_TRUE(portal.ready());
    auto observer = SystemThemeObserver::create();
    std::vector<SystemAppearance> seen;
    std::shared_ptr<SystemThemeObservationToken> token;
    DispatchQueue::main()->async([&] {  // observers register on the main queue
        token = observer->registerObserver([&](SystemAppearance appearance) {
            EXPECT_TRUE(MainQueue::isMainThread());
            seen.push_back(appearance);
        });
    });
    MainQueue::drain();
    ASSERT_TRUE(MainQueue::runUntil([&] { return observer->appearance() == SystemAppearance::dark; }, std::chrono::seconds(10)))
        << "the portal's prefer-dark was not read";
    ASSERT_FALSE(seen.empty()) << "told at once at registration";
    ASSERT_TRUE(MainQueue::runUntil([&] { return seen.back() == SystemAppearance::dark; }, std::chrono::seconds(10)));
    portal.change(2);
    ASSERT_TRUE(MainQueue::runUntil([&] { return !seen.empty() && seen.back() == SystemAppearance::light; },
                                    std::chrono::seconds(10)));
    EXPECT_EQ(observer->appearance(), SystemAppearance::light);
    token.reset();
    portal.change(1);
    ASSERT_TRUE(MainQueue::runUntil([&] { return observer->appearance() == SystemAppearance::dark; }, std::chrono::seconds(10)));
    MainQueue::drain();
    EXPECT_EQ(seen.back(), SystemAppearance::light) << "a released token hears nothing more";
}

TEST(SystemThemeObserver, ColorSchemeValues)
{
    EXPECT_EQ(SystemThemeObserver::appearanceFromColorScheme(0), SystemAppearance::light);
    EXPECT_EQ(SystemThemeObserver::appearanceFromColorScheme(1), SystemAppearance::dark);
    EXPECT_EQ(SystemThemeObserver::appearanceFromColorScheme(2), SystemAppearance::light);
}
