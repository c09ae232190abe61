// The stored shortcut choices over a real user-defaults file: which stored shapes read as what, and
// what saving and removing write.
#include <gtest/gtest.h>

#include "Components/HotKeys/HotKeysSettings.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using nlohmann::json;

struct HotKeysSettingsTest : testing::Test {
    TemporaryFolder folder{"hotkeys-settings"};
    std::shared_ptr<UserDefaults> defaults = *UserDefaults::create("com.orvane.test", folder.path());
    HotKeysSettings settings{defaults};
    // Two hot keys of one action with different ids, 0 and 2. Settings are kept by action name, so
    // they compete for the same entry. Neither has a handler, as nothing is pressed here.
    BaseHotKey primary{0, "openSearch", KeyCombo::commandShift(), KeyCode::SPACE, nullptr};
    CustomHotKey custom{2, "openSearch", std::make_shared<const KeyCombo>(KeyCombo{{ModifierKey::command, ModifierKey::option}}),
                        KeyCode::K, nullptr};
};

TEST_F(HotKeysSettingsTest, ReadsEachStoredShape)
{
    struct Case {
        json stored;
        HotKeysSettings::Shortcuts expected;
    };
    // The JSON library turns a list of pairs that start with a string into an object, which is how
    // these nested braces become stored dictionaries. A bare number is the older form and reads as
    // an id without keys. The id text "+2" is read as 2, while "x" is no number and yields
    // nothing. Where "a" and "b" use different forms, neither is returned, not even the one that
    // would be readable alone.
    for (const auto& row : std::vector<Case>{
             {nullptr, {}},
             {{{"openSearch", 0}}, {{"openSearch", {0, {}}}}},
             {{{"openSearch", {{"0", {"Command", "Shift", "SPACE"}}}}}, {{"openSearch", {0, {"Command", "Shift", "SPACE"}}}}},
             {{{"openSearch", {{"+2", {"Command", "F"}}}}}, {{"openSearch", {2, {"Command", "F"}}}}},
             {{{"openSearch", {{"x", {"Command", "F"}}}}}, {}},
             {{{"openSearch", json::object()}}, {}},
             {{{"a", 0}, {"b", {{"1", {"Command", "F"}}}}}, {}},
             {{{"openSearch", "text"}}, {}}}) {
        // A null row tests the absent key, so the entry left by the previous row is removed
        // instead of storing a null.
        if (row.stored.is_null()) {
            (void)defaults->removeObject(HotKeysSettings::kShortcutsKey);
        } else {
            ASSERT_TRUE(defaults->setObject(HotKeysSettings::kShortcutsKey, row.stored));
        }
        EXPECT_EQ(settings.customShortcuts(), row.expected) << row.stored.dump();
    }
}

TEST_F(HotKeysSettingsTest, EnabledUnlessTheNameIsStoredAsDisabled)
{
    EXPECT_TRUE(settings.isEnabled(primary));
    // The second argument picks the list: true writes to the disabled names, false to the
    // shortcuts. The shortcuts stay empty here.
    settings.save(primary, true);
    EXPECT_FALSE(settings.isEnabled(custom));  // by name: every hot key of the action
    EXPECT_TRUE(settings.customShortcuts().empty());
    settings.remove("openSearch", true);
    EXPECT_TRUE(settings.isEnabled(primary));
    // A bare number under the name counts as disabled too, so the presence of the name decides and
    // not the form of its value.
    ASSERT_TRUE(defaults->setObject(HotKeysSettings::kDisabledShortcutsKey, json{{"openSearch", 1}}));
    EXPECT_FALSE(settings.isEnabled(primary));
}

TEST_F(HotKeysSettingsTest, SavingWritesOnlyANewName)
{
    settings.save(primary, false);
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey), (json{{"openSearch", {{"0", {"Command", "Shift", "SPACE"}}}}}));
    // To change a stored shortcut, the name must be removed first; saving alone keeps the old
    // keys.
    settings.save(custom, false);  // the name is taken: unchanged
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey), (json{{"openSearch", {{"0", {"Command", "Shift", "SPACE"}}}}}));

    // With bare numbers the name doesn't count as taken. The whole object is written anew, so
    // "other" disappears as well.
    ASSERT_TRUE(defaults->setObject(HotKeysSettings::kShortcutsKey, json{{"openSearch", 2}, {"other", 0}}));
    settings.save(custom, false);  // the older form is replaced as a whole
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey), (json{{"openSearch", {{"2", {"Command", "Option", "K"}}}}}));
}

TEST_F(HotKeysSettingsTest, RemovingAndRemovingAll)
{
    // Removing from an absent key must not create an empty object, which would differ from a store
    // that was never written.
    settings.remove("openSearch", false);
    EXPECT_TRUE(defaults->objectForKey(HotKeysSettings::kShortcutsKey).is_null());  // nothing written
    settings.save(primary, false);
    // An unknown name leaves the other entries alone.
    settings.remove("search", false);
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey).size(), 1u);
    settings.remove("openSearch", false);
    // Removing the last name leaves an empty object, not an absent key; only removeAll below
    // brings back null, and it does so for both lists.
    EXPECT_EQ(defaults->objectForKey(HotKeysSettings::kShortcutsKey), json::object());
    settings.save(primary, false);
    settings.save(primary, true);
    settings.removeAll();
    EXPECT_TRUE(defaults->objectForKey(HotKeysSettings::kShortcutsKey).is_null());
    EXPECT_TRUE(defaults->objectForKey(HotKeysSettings::kDisabledShortcutsKey).is_null());
}
}  // namespace
