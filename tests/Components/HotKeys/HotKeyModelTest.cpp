// The shortcut model: raw values, the modifier sums, the signature code, the built-in configuration and
// the three text forms.
#include <gtest/gtest.h>

#include "Components/HotKeys/HotKey.h"
#include "Components/HotKeys/HotKeysFactory.h"

namespace {
using enum ModifierKey;

// Matching is exact, including case. "Space" is refused although shortcutText writes the key that
// way, so text meant for people can't be fed back through fromRawValue.
TEST(HotKeyModel, RawValuesAcceptExactlyTheirOwnTexts)
{
    EXPECT_EQ(KeyCodes::fromRawValue("SPACE"), KeyCode::SPACE);
    EXPECT_EQ(KeyCodes::fromRawValue("Space"), std::nullopt);
    EXPECT_EQ(KeyCodes::fromRawValue("1"), std::nullopt);
    EXPECT_EQ(KeyCodes::fromRawValue("f"), std::nullopt);
    EXPECT_EQ(ModifierKeys::fromRawValue("Option"), option);
    EXPECT_EQ(ModifierKeys::fromRawValue("option"), std::nullopt);
    EXPECT_EQ(HotKeyIDs::fromRawValue(3), std::nullopt);
    EXPECT_EQ(HotKeyIDs::fromRawValue(2), HotKeyID::openSearchCustomHotKey);
    EXPECT_EQ(Signatures::fromRawValue("OpenSearch"), std::nullopt);
    // These codes follow key positions on a Mac keyboard, not the alphabet. A has code 0, so zero
    // is a valid key and can't serve as "no key".
    EXPECT_EQ(KeyCodes::carbonKeyCode(KeyCode::Q), 12);
    EXPECT_EQ(KeyCodes::carbonKeyCode(KeyCode::A), 0);
    EXPECT_EQ(KeyCodes::carbonKeyCode(KeyCode::F), 3);
    EXPECT_EQ(KeyCodes::carbonKeyCode(KeyCode::M), 46);
    EXPECT_EQ(KeyCodes::carbonKeyCode(KeyCode::SPACE), 49);
    // Letters map to the lowercase keysym although their raw value is uppercase: "F" gives 0x66,
    // the code of "f".
    EXPECT_EQ(KeyCodes::keysym(KeyCode::SPACE), 0x20u);  // XK_space
    EXPECT_EQ(KeyCodes::keysym(KeyCode::F), 0x66u);      // XK_f
}

TEST(HotKeyModel, CombinationsCompareInOrderAndSumTheirFlags)
{
    EXPECT_EQ((KeyCombo{{command, shift}}), (KeyCombo{{command, shift}}));
    // Equality looks at the list, not the set: the same two modifiers in another order are a
    // different combination, even though their sums agree.
    EXPECT_NE((KeyCombo{{command, shift}}), (KeyCombo{{shift, command}}));
    struct Case {
        std::vector<ModifierKey> modifiers;
        std::int64_t carbon;
        std::uint32_t registrar;
    };
    // The Carbon flags are 256 for command, 512 for shift, 2048 for option and 4096 for control,
    // so command and shift make 768 and all four make 6912. In the registrar's own flags all four
    // fill the low four bits, 0xf.
    for (const auto& [modifiers, carbon, registrar] : std::vector<Case>{
             {{command, shift}, 768, HotKeyRegistrar::kSuper | HotKeyRegistrar::kShift},
             {{option, control}, 6144, HotKeyRegistrar::kAlt | HotKeyRegistrar::kControl},
             {{}, 0, 0},
             {{command, shift, option, control}, 6912, 0xf}}) {
        EXPECT_EQ(KeyCombo{modifiers}.carbonModifiers(), carbon);
        EXPECT_EQ(KeyCombo{modifiers}.registrarModifiers(), registrar);
    }
}

TEST(HotKeyModel, SignatureCodeKeepsTheLastFourCharacters)
{
    // Each character takes eight bits of a 32-bit code, so earlier ones are pushed out: of
    // "openSearch" only 61 72 63 68 remain. Names with the same last four characters would share a
    // code.
    EXPECT_EQ(fourCharCode("openSearch"), 0x61726368u);  // "arch"
    EXPECT_EQ(fourCharCode("ab"), 0x6162u);
    EXPECT_EQ(fourCharCode(""), 0u);
}

TEST(HotKeyModel, BuiltInConfigurationTriesSpaceThenFWithOneSharedCombination)
{
    bool ran = false;
    auto configuration = HotKeysFactory::makeOpenSearchHotKeyConfiguration([&] { ran = true; });
    EXPECT_EQ(configuration.signature, Signature::openSearch);
    ASSERT_EQ(configuration.hotKeyCombination.size(), 2u);
    const auto& primary = configuration.hotKeyCombination[0];
    const auto& secondary = configuration.hotKeyCombination[1];
    EXPECT_EQ(primary.id, HotKeyID::openSearchPrimaryHotKey);
    EXPECT_EQ(primary.keyCode, KeyCode::SPACE);
    EXPECT_EQ(secondary.id, HotKeyID::openSearchSecondaryHotKey);
    EXPECT_EQ(secondary.keyCode, KeyCode::F);
    // Compares pointers, not contents: both hot keys must hold the very same combination object.
    // The next check covers what is in it.
    EXPECT_EQ(primary.keyCombo.get(), secondary.keyCombo.get());
    EXPECT_EQ(*primary.keyCombo, (KeyCombo{{command, shift}}));
    configuration.handler();
    EXPECT_TRUE(ran);
}

TEST(HotKeyModel, TextForms)
{
    struct Case {
        std::vector<ModifierKey> modifiers;
        KeyCode key;
        std::vector<std::string> keyList;
        std::string shortcut;
        std::string display;
    };
    // keyList gives the raw names, shortcutText joins them but writes SPACE as Space, and
    // displayText uses the names of a PC keyboard, so Command becomes Super and Option becomes
    // Alt. Modifiers keep the order of the combination.
    for (const auto& row : std::vector<Case>{
             {{command, shift}, KeyCode::SPACE, {"Command", "Shift", "SPACE"}, "Command+Shift+Space", "Super+Shift(⇧)+Space"},
             {{command, shift}, KeyCode::F, {"Command", "Shift", "F"}, "Command+Shift+F", "Super+Shift(⇧)+F"},
             {{control, option}, KeyCode::K, {"Control", "Option", "K"}, "Control+Option+K", "Control+Alt+K"}}) {
        BaseHotKey hotKey(0, "openSearch", std::make_shared<const KeyCombo>(KeyCombo{row.modifiers}), row.key, nullptr);
        EXPECT_EQ(hotKey.keyList(), row.keyList);
        EXPECT_EQ(hotKey.shortcutText(), row.shortcut);
        EXPECT_EQ(hotKey.displayText(), row.display);
        // A hot key that was only built, and not given to a registrar, holds no registration.
        EXPECT_FALSE(hotKey.eventHotKey());
    }
}
}  // namespace
