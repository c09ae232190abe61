// The desktop appearance from a fake settings portal on the test's own session bus (the ctest runs this
// under dbus-run-session): the portal's "color-scheme" read at start, and its SettingChanged signal
// reaching the observers on the main queue. Without a portal the palette answers; without a session bus
// too, and the bus error handler hears why.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <QApplication>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/SystemThemeObserver.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/TemporaryFolder.h"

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

// Sets an environment variable for its lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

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

TEST(SystemThemeObserver, WithoutASessionBusTellsTheBusErrorHandlerAndFollowsThePalette)
{
    application();
    TemporaryFolder folder;
    std::vector<Error> told;
    std::optional<Error> toldLater;
    std::shared_ptr<SystemThemeObserver> observer;
    {
        ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string());
        observer = SystemThemeObserver::create();
        observer->setBusErrorHandler([&](const Error& error) {
            EXPECT_TRUE(MainQueue::isMainThread());
            told.push_back(error);
        });
        // The watcher reads the address as it opens the bus: kept until the handler heard.
        ASSERT_TRUE(MainQueue::runUntil([&] { return !told.empty(); }, std::chrono::seconds(10)))
            << "the missing bus was not told";
    }
    EXPECT_EQ(told.front().domain, SystemThemeObserver::kErrorDomain);
    EXPECT_EQ(told.front().code, SystemThemeObserver::noSessionBus);
    // A handler given after the failure hears it too.
    observer->setBusErrorHandler([&](const Error& error) { toldLater = error; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return toldLater.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(toldLater->code, SystemThemeObserver::noSessionBus);
    MainQueue::drain();
    EXPECT_EQ(told.size(), 1u) << "the first handler was told once";
    EXPECT_EQ(observer->appearance(), SystemThemeObserver::paletteAppearance());
}
