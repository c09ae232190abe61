// The hot-key manager against a registrar that can refuse: which shortcut a launch registers and stores,
// the fallback to the secondary, restoring, the command-line operations and their messages, a shortcut
// set while switched off, and a session without global shortcuts.
#include <gtest/gtest.h>

#include <atomic>

#include "Components/HotKeys/HotKeysDescriptionProvider.h"
#include "Components/HotKeys/HotKeysEventManager.h"
#include "Components/HotKeys/HotKeysFactory.h"
#include "tests/Components/HotKeys/FakeHotKeyRegistrar.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using nlohmann::json;

// A grab is a pair of modifier flags and keysym, the form in which the fake registrar lists what
// is held. Command appears as Super and Option as Alt; the letters use lowercase keysyms.
constexpr std::uint32_t kSuperShift = HotKeyRegistrar::kSuper | HotKeyRegistrar::kShift;
constexpr std::uint32_t kSuperAlt = HotKeyRegistrar::kSuper | HotKeyRegistrar::kAlt;
constexpr std::uint32_t kControlAlt = HotKeyRegistrar::kControl | HotKeyRegistrar::kAlt;
constexpr std::uint32_t kSpace = 0x20;
constexpr std::uint32_t kF = 0x66;
constexpr std::uint32_t kK = 0x6b;
using Grabs = std::set<std::pair<std::uint32_t, std::uint32_t>>;

// Stored form: the action name, then the hot-key id as text, then the key list. Id "0" is the
// primary, "1" the secondary and "2" a custom shortcut. The keys are raw names, hence "SPACE" and
// not "Space".
const json kPrimaryStored = {{"openSearch", {{"0", {"Command", "Shift", "SPACE"}}}}};
const json kSecondaryStored = {{"openSearch", {{"1", {"Command", "Shift", "F"}}}}};

struct HotKeysEventManagerTest : testing::Test {
    // Declared first so that it is destroyed last, after the members that work with the folder.
    TemporaryFolder folder{"hotkeys-manager"};
    std::shared_ptr<UserDefaults> defaults = *UserDefaults::create("com.orvane.test", folder.path());
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> logger =
        std::make_shared<Logger>(Logger::Backends{log}, DispatchQueue::createSerial("com.orvane.test.hotkeys.log"));
    std::shared_ptr<FakeHotKeyRegistrar> registrar;
    std::shared_ptr<HotKeysEventManager> manager;
    // Shared by the handlers of every launch in a test and not reset by start().
    std::atomic<int> presses{0};

    void SetUp() override { start(); }

    // One launch of the application over the same stored choices.
    void start(std::optional<std::string> unavailable = std::nullopt)
    {
        // The new registrar holds no grabs, while defaults stays the same object. What is stored
        // is therefore all that passes from one launch to the next.
        registrar = std::make_shared<FakeHotKeyRegistrar>(unavailable);
        manager = HotKeysEventManager::create(defaults, registrar);
        // Only makes the configuration known. Nothing is grabbed or listed until
        // registerDefaultHotKeys is called.
        manager->setup(logger, {HotKeysFactory::makeOpenSearchHotKeyConfiguration([this] { ++presses; })});
    }
    json stored() const { return defaults->objectForKey(HotKeysSettings::kShortcutsKey); }
    std::string logText()
    {
        // Log records pass through a serial queue, so they have to be flushed before the text is
        // read.
        logger->flush();
        return log->text();
    }
    std::string status() const
    {
        // With one entry this gives text such as "Command+Shift+Space enabled". With none or
        // several it gives the whole payload, so a failed comparison shows what was listed.
        auto payload = manager->shortcutsPayload();
        return payload.size() == 1 ? payload[0]["shortcut"].get<std::string>() + " " + payload[0]["status"].get<std::string>()
                                   : payload.dump();
    }
};

TEST_F(HotKeysEventManagerTest, LaunchRegistersAndStoresOneShortcut)
{
    struct Case {
        const char* name;
        json storedBefore;
        Grabs taken;
        json storedAfter;
        Grabs registered;
        const char* logged;
    };
    // Command and Option with K is held as Super and Alt with 0x6b, which is kSuperAlt and kK.
    const json custom = {{"openSearch", {{"2", {"Command", "Option", "K"}}}}};
    // Each row is one launch: what was stored, what other programs hold, and what must be stored
    // and grabbed afterwards. When Space is taken, F is grabbed and stored in its place, even over
    // a stored primary. An entry in the older form, a bare number without keys, or one for an
    // unknown action is replaced by the primary.
    for (const auto& row : std::vector<Case>{
             {"first launch", nullptr, {}, kPrimaryStored, {{kSuperShift, kSpace}}, "Register hot key"},
             {"primary taken", nullptr, {{kSuperShift, kSpace}}, kSecondaryStored, {{kSuperShift, kF}}, "\"status\":1"},
             {"primary restored", kPrimaryStored, {}, kPrimaryStored, {{kSuperShift, kSpace}}, ""},
             {"secondary restored", kSecondaryStored, {}, kSecondaryStored, {{kSuperShift, kF}}, ""},
             {"stored primary now taken", kPrimaryStored, {{kSuperShift, kSpace}}, kSecondaryStored, {{kSuperShift, kF}}, ""},
             {"older form", json{{"openSearch", 2}}, {}, kPrimaryStored, {{kSuperShift, kSpace}},
              "Shortcut configuration for some action was not provided"},
             {"unknown action", json{{"search", {{"0", {"Command", "F"}}}}}, {}, kPrimaryStored, {{kSuperShift, kSpace}},
              "\"signatures\":\"search\""},
             {"custom restored", custom, {}, custom, {{kSuperAlt, kK}}, ""}}) {
        SCOPED_TRACE(row.name);
        (void)defaults->removeObject(HotKeysSettings::kShortcutsKey);
        // Null stands for a first launch: the key removed above stays absent.
        if (!row.storedBefore.is_null()) {
            ASSERT_TRUE(defaults->setObject(HotKeysSettings::kShortcutsKey, row.storedBefore));
        }
        start();
        // Must come after start(), which replaces the registrar, and before registering, which is
        // when a taken combination is refused.
        for (const auto& [modifiers, keysym] : row.taken)
            registrar->take(modifiers, keysym);
        manager->registerDefaultHotKeys();
        EXPECT_EQ(stored(), row.storedAfter);
        EXPECT_EQ(registrar->registered(), row.registered);
        EXPECT_NE(logText().find(row.logged), std::string::npos);
        // The counter runs on through the rows, so each row checks for one more press rather than
        // for a total.
        const int before = presses;
        // Each row expects a single grab, so the first one is the shortcut under test. Pressing it
        // shows that the handler is connected after a restore too.
        EXPECT_TRUE(registrar->press(row.registered.begin()->first, row.registered.begin()->second));
        EXPECT_EQ(presses, before + 1);
    }
}

TEST_F(HotKeysEventManagerTest, CustomShortcutReplacesTheActiveOne)
{
    manager->registerDefaultHotKeys();
    // A custom shortcut takes the place of the built-in one in the registrar and in the store,
    // where id "2" replaces "0".
    ASSERT_TRUE(manager->registerCustomHotKey("openSearch", {"Command", "Option", "K"}));
    EXPECT_EQ(registrar->registered(), (Grabs{{kSuperAlt, kK}}));
    EXPECT_EQ(stored(), (json{{"openSearch", {{"2", {"Command", "Option", "K"}}}}}));
    EXPECT_EQ(status(), "Command+Option+K enabled");
    EXPECT_TRUE(registrar->press(kSuperAlt, kK));
    EXPECT_EQ(presses, 1);

    struct Case {
        std::string name;
        std::vector<std::string> keys;
        std::string message;
    };
    // Makes the registrar refuse the last row below, which is otherwise a valid shortcut.
    registrar->take(kControlAlt, kF);
    // Each row fails at a different point: the same shortcut in other order and case, an unknown
    // action, a key list that doesn't parse, and a grab the registrar refuses. The last one
    // matters most, since by then the manager has gone as far as the registrar and must still end
    // with the old shortcut held.
    for (const auto& row : std::vector<Case>{
             {"openSearch", {"option", "COMMAND", "k"}, "A shortcut with given keys already exists: openSearch"},
             {"search", {"Command", "F"}, "There is no such shortcut type: search"},
             {"openSearch", {"Command"}, "There should be exactly one key in shortcut"},
             {"openSearch", {"Control", "Option", "F"}, "Something went wrong while registering a new shortcut"}}) {
        auto result = manager->registerCustomHotKey(row.name, row.keys);
        ASSERT_FALSE(result) << row.message;
        EXPECT_EQ(result.error().localizedDescription(), row.message);
    }
    // Nothing changed: the custom shortcut still works.
    EXPECT_EQ(registrar->registered(), (Grabs{{kSuperAlt, kK}}));
    EXPECT_EQ(stored(), (json{{"openSearch", {{"2", {"Command", "Option", "K"}}}}}));

    start();  // the next launch restores it
    manager->registerDefaultHotKeys();
    EXPECT_EQ(registrar->registered(), (Grabs{{kSuperAlt, kK}}));
    // The restored shortcut must come back as a custom one and not merely as the same keys.
    EXPECT_TRUE(manager->activeOpenSearchHotKeyIfEnabled()->isCustom());
}

TEST_F(HotKeysEventManagerTest, EnableAndDisableByName)
{
    auto message = [](const Status& status) { return status ? std::string("ok") : status.error().localizedDescription(); };
    // Before registerDefaultHotKeys no shortcut is listed, so even the known name can't be found.
    EXPECT_EQ(manager->shortcutsPayload(), json::array());
    EXPECT_EQ(message(manager->disable("openSearch")), "Unable to find shortcut for given name.");
    EXPECT_EQ(message(manager->enable("openSearch")), "Unable to find shortcut for given name.");
    manager->registerDefaultHotKeys();
    // Repeating an operation is an error with its own message, not a silent success.
    EXPECT_EQ(message(manager->enable("openSearch")), "Shortcut already enabled.");
    EXPECT_EQ(message(manager->disable("openSearch")), "ok");
    EXPECT_EQ(message(manager->disable("openSearch")), "Shortcut already disabled.");
    EXPECT_EQ(status(), "Command+Shift+Space disabled");
    // A disabled shortcut remains in the payload but has no description to show.
    EXPECT_EQ(HotKeysDescriptionProvider(manager).openSearchShortcutDescription(), std::nullopt);
    // Disabling releases the grab, so the press finds nothing and the handler doesn't run; the
    // press count of 1 further down relies on that.
    EXPECT_FALSE(registrar->press(kSuperShift, kSpace));

    start();  // restored disabled: listed, not registered
    manager->registerDefaultHotKeys();
    EXPECT_TRUE(registrar->registered().empty());
    EXPECT_EQ(status(), "Command+Shift+Space disabled");
    EXPECT_EQ(message(manager->enable("openSearch")), "ok");
    EXPECT_EQ(status(), "Command+Shift+Space enabled");
    // The same shortcut in two wordings: the payload says Command+Shift+Space, the description
    // uses the display names.
    EXPECT_EQ(HotKeysDescriptionProvider(manager).openSearchShortcutDescription(), "Super+Shift(⇧)+Space");
    EXPECT_TRUE(registrar->press(kSuperShift, kSpace));
    EXPECT_EQ(presses, 1);
    // Enabling takes the name out of the disabled list. The check accepts an absent key as well as
    // an empty object, since empty() is true for both.
    EXPECT_TRUE(defaults->objectForKey(HotKeysSettings::kDisabledShortcutsKey).empty());
}

TEST_F(HotKeysEventManagerTest, ShortcutSetWhileDisabledIsStoredAndRegisteredOnEnabling)
{
    manager->registerDefaultHotKeys();
    ASSERT_TRUE(manager->disable("openSearch"));
    // Succeeds while the action is switched off: the choice is stored at once, but the old state
    // is kept and nothing is grabbed until enable.
    ASSERT_TRUE(manager->registerCustomHotKey("openSearch", {"Control", "Option", "K"}));
    EXPECT_TRUE(registrar->registered().empty());
    EXPECT_EQ(stored(), (json{{"openSearch", {{"2", {"Control", "Option", "K"}}}}}));
    EXPECT_EQ(status(), "Control+Option+K disabled");
    ASSERT_TRUE(manager->enable("openSearch"));
    EXPECT_EQ(registrar->registered(), (Grabs{{kControlAlt, kK}}));
    EXPECT_TRUE(registrar->press(kControlAlt, kK));
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeysEventManagerTest, ResetForgetsEverythingAndTheDefaultsComeBack)
{
    manager->registerDefaultHotKeys();
    ASSERT_TRUE(manager->registerCustomHotKey("openSearch", {"Command", "Option", "K"}));
    // Disabled before the reset, so that the "enabled" status after it shows the disabled mark is
    // forgotten along with the custom keys.
    ASSERT_TRUE(manager->disable("openSearch"));
    manager->reset();
    EXPECT_TRUE(registrar->registered().empty());
    // Reset removes both stored keys altogether instead of leaving empty objects, and the next
    // registration then behaves like a first launch.
    EXPECT_TRUE(stored().is_null());
    EXPECT_TRUE(defaults->objectForKey(HotKeysSettings::kDisabledShortcutsKey).is_null());
    EXPECT_EQ(manager->shortcutsPayload(), json::array());
    manager->registerDefaultHotKeys();
    EXPECT_EQ(stored(), kPrimaryStored);
    EXPECT_EQ(status(), "Command+Shift+Space enabled");

    // From here each release fails. The hot key must stay listed as enabled because it is still
    // held, while the stored choice is forgotten all the same.
    registrar->failUnregistering();  // a hot key that cannot be released stays listed
    manager->reset();
    EXPECT_EQ(status(), "Command+Shift+Space enabled");
    EXPECT_TRUE(stored().is_null());
}

TEST_F(HotKeysEventManagerTest, SessionWithoutGlobalShortcutsKeepsTheStoredChoices)
{
    ASSERT_TRUE(defaults->setObject(HotKeysSettings::kShortcutsKey, kSecondaryStored));
    // Here the registrar gives its reason from the beginning, before any registration is tried.
    start(HotKeyRegistrar::kUnavailableText);
    manager->registerDefaultHotKeys();
    // The second call is there for the log check below: the message must appear once, not once per
    // call.
    manager->registerDefaultHotKeys();
    EXPECT_EQ(stored(), kSecondaryStored);
    // Both results are computed before the loop starts. The user's stored secondary must outlast
    // the failed operations, so that it is there in a session that has shortcuts.
    for (const auto& result : {manager->registerCustomHotKey("openSearch", {"Command", "K"}), manager->enable("openSearch")}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().localizedDescription(), "Global keyboard shortcuts are not available in this desktop session.");
    }
    logger->flush();
    int logged = 0;
    for (const auto& record : log->records())
        logged += record.message == "Global keyboard shortcuts are not available";
    EXPECT_EQ(logged, 1);
}
// A desktop portal that answers for the interface but makes no sessions: the first registration finds
// out, nothing more is tried, the stored choice stays, the refusal is logged once and the tool is told why.
TEST_F(HotKeysEventManagerTest, ASessionFoundWithoutGlobalShortcutsOnTheFirstRegistrationIsLoggedOnce)
{
    ASSERT_TRUE(defaults->setObject(HotKeysSettings::kShortcutsKey, kSecondaryStored));
    // Unlike the test above, the registrar still gives no reason at this point. The first
    // registration fails and only then makes the reason known.
    registrar->becomeUnavailableOnRegistration(HotKeyRegistrar::kUnavailableText);
    manager->registerDefaultHotKeys();
    EXPECT_EQ(registrar->attempts(), 1) << "neither the stored shortcut again nor a built-in one is tried";
    EXPECT_EQ(stored(), kSecondaryStored);
    manager->registerDefaultHotKeys();
    for (const auto& result : {manager->enable("openSearch"), manager->registerCustomHotKey("openSearch", {"Command", "K"})}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().localizedDescription(), "Global keyboard shortcuts are not available in this desktop session.");
    }
    // Neither the second launch step nor the two operations reached the registrar: once the reason
    // is known, they stop before trying a grab.
    EXPECT_EQ(registrar->attempts(), 1);
    logger->flush();
    int refusals = 0;
    for (const auto& record : log->records())
        refusals += record.message == "Global keyboard shortcuts are not available";
    EXPECT_EQ(refusals, 1);
}
}  // namespace
