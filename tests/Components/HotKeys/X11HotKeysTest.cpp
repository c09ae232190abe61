// Global shortcuts on a real X display: the manager grabs the default shortcut, xdotool presses it (also
// with NumLock on) and the action runs; with the combination grabbed by another client first, the grab is
// refused and the secondary shortcut is registered, stored as "1" and works.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "Components/HotKeys/HotKeysEventManager.h"
#include "Components/HotKeys/HotKeysFactory.h"
#include "Platform/HotKeys/X11HotKeyRegistrar.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {
using nlohmann::json;

constexpr std::uint32_t kSuperShift = HotKeyRegistrar::kSuper | HotKeyRegistrar::kShift;
constexpr std::uint32_t kSpace = 0x20;

// True means that xdotool ran and exited with 0. It does not mean that a grab received the key, so
// the tests wait for the counter afterwards.
bool pressKeys(const std::string& keys) { return std::system(("xdotool key --clearmodifiers " + keys).c_str()) == 0; }

struct X11HotKeysTest : testing::Test {
    // Declared first and so destroyed last, after the defaults that are stored in it.
    TemporaryFolder folder{"hotkeys-x11"};
    std::shared_ptr<UserDefaults> defaults = *UserDefaults::create("com.orvane.test", folder.path());
    DispatchQueuePtr pressQueue = DispatchQueue::createSerial("com.orvane.test.hotkeys.presses");
    std::atomic<int> presses{0};

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    // Gives null when the registrar cannot be created, and the tests assert on that. The failure
    // is reported with EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::shared_ptr<HotKeysEventManager> startManager()
    {
        auto registrar = X11HotKeyRegistrar::create(pressQueue);
        EXPECT_TRUE(registrar) << (registrar ? "" : registrar.error().description());
        if (!registrar)
            return nullptr;
        auto manager = HotKeysEventManager::create(defaults, std::shared_ptr<HotKeyRegistrar>(std::move(*registrar)));
        // The configurations have to be known before registerDefaultHotKeys() can register them.
        manager->setup(nullptr, {HotKeysFactory::makeOpenSearchHotKeyConfiguration([this] { ++presses; })});
        manager->registerDefaultHotKeys();
        return manager;
    }
};

TEST_F(X11HotKeysTest, PressingTheDefaultShortcutRunsTheAction)
{
    auto manager = startManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey),
              (json{{"openSearch", {{"0", {"Command", "Shift", "SPACE"}}}}}));
    ASSERT_TRUE(pressKeys("super+shift+space"));
    EXPECT_TRUE(waitFor([&] { return presses == 1; }));
    // There is nothing to wait for after this press. If it ran the action, the count would be one
    // too high at the end of the test.
    ASSERT_TRUE(pressKeys("shift+space"));  // without Super: not ours
    // X matches a grab against the exact modifier state, so the shortcut with NumLock on is a
    // combination of its own. The last Num_Lock switches it off again for the presses that follow.
    ASSERT_TRUE(pressKeys("Num_Lock super+shift+space Num_Lock"));
    EXPECT_TRUE(waitFor([&] { return presses == 2; }));

    ASSERT_TRUE(manager->disable("openSearch"));
    ASSERT_TRUE(pressKeys("super+shift+space"));
    ASSERT_TRUE(manager->enable("openSearch"));
    ASSERT_TRUE(pressKeys("super+shift+space"));
    EXPECT_TRUE(waitFor([&] { return presses == 3; }));
    EXPECT_EQ(presses, 3);  // the press while switched off ran nothing
}

TEST_F(X11HotKeysTest, CombinationGrabbedByAnotherClientFallsBackToTheSecondary)
{
    // X grants a key combination to one client at a time. This registrar stays alive to the end of
    // the test, so its grab remains in the manager's way.
    auto other = X11HotKeyRegistrar::create(pressQueue);
    ASSERT_TRUE(other);
    ASSERT_TRUE((*other)->registerHotKey({kSuperShift, kSpace}, 1, 0));

    auto manager = startManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey),
              (json{{"openSearch", {{"1", {"Command", "Shift", "F"}}}}}));
    ASSERT_TRUE(pressKeys("super+shift+f"));
    EXPECT_TRUE(waitFor([&] { return presses == 1; }));

    // The check turned round: the manager now holds the combination with F (0x66), so the other
    // client is refused it.
    auto refused = (*other)->registerHotKey({kSuperShift, 0x66}, 1, 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, HotKeyRegistrar::kRefused);
}
}  // namespace
