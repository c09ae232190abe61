// The desktop appearance from a fake settings portal on the test's own session bus (the ctest runs this
// under dbus-run-session): the portal's "color-scheme" read at start, and its SettingChanged signal
// reaching the observers on the main queue. Without a portal the palette answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QApplication>
#include <systemd/sd-bus.h>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/SystemThemeObserver.h"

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

// The portal's Settings interface with one value, answered and announced from a thread of its own.
class FakePortal {
public:
    explicit FakePortal(std::uint32_t scheme) : m_scheme(scheme)
    {
        if (sd_bus_open_user(&m_bus) < 0)
            return;
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("ReadOne", "ss", "v", &FakePortal::readOne, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
            SD_BUS_VTABLE_END,
        };
        sd_bus_add_object_vtable(m_bus, &m_slot, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                 vtable, this);
        m_ready = sd_bus_request_name(m_bus, "org.freedesktop.portal.Desktop", 0) >= 0;
        m_thread = std::thread([this] {
            while (!m_stop) {
                if (m_pending.exchange(false)) {
                    sd_bus_emit_signal(m_bus, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                       "SettingChanged", "ssv", "org.freedesktop.appearance", "color-scheme", "u",
                                       m_scheme.load());
                }
                if (sd_bus_process(m_bus, nullptr) > 0)
                    continue;
                sd_bus_wait(m_bus, 20'000);
            }
        });
    }
    ~FakePortal()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        sd_bus_slot_unref(m_slot);
        sd_bus_flush_close_unref(m_bus);
    }
    bool ready() const { return m_ready; }
    void change(std::uint32_t scheme)
    {
        m_scheme = scheme;
        m_pending = true;
    }

private:
    static int readOne(sd_bus_message* message, void* context, sd_bus_error*)
    {
        auto* self = static_cast<FakePortal*>(context);
        return sd_bus_reply_method_return(message, "v", "u", self->m_scheme.load());
    }

    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slot = nullptr;
    bool m_ready = false;
    std::atomic<std::uint32_t> m_scheme;
    std::atomic<bool> m_pending = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

}  // namespace

TEST(SystemThemeObserver, FollowsThePortalsColorSchemeAndItsChanges)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    application();
    FakePortal portal(1);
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
