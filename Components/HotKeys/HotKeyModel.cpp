#include "Components/HotKeys/HotKeyModel.h"

#include "Platform/HotKeys/HotKeyRegistrar.h"

namespace {
constexpr std::array<std::string_view, 4> kModifierNames = {"Command", "Shift", "Option", "Control"};
constexpr std::array<std::int64_t, 4> kModifierFlags = {0x100, 0x200, 0x800, 0x1000};
constexpr std::array<std::string_view, 4> kModifierSymbols = {"⌘", "⇧", "⌥", "⌃"};
constexpr std::array<std::string_view, 27> kKeyNames = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F",
                                                        "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B", "N", "M", "SPACE"};
// kVK_ANSI_<letter> and kVK_Space, in the key order above.
constexpr std::array<int, 27> kCarbonKeyCodes = {12, 13, 14, 15, 17, 16, 32, 34, 31, 35, 0, 1, 2, 3,
                                                 5, 4, 38, 40, 37, 6, 7, 8, 9, 11, 45, 46, 49};
constexpr std::uint32_t kSpaceKeysym = 0x20;  // XK_space
}  // namespace

std::string_view ModifierKeys::rawValue(ModifierKey key) { return kModifierNames[static_cast<std::size_t>(key)]; }

std::optional<ModifierKey> ModifierKeys::fromRawValue(std::string_view text)
{
    for (std::size_t index = 0; index < kModifierNames.size(); ++index)
        if (kModifierNames[index] == text)
            return static_cast<ModifierKey>(index);
    return std::nullopt;
}

std::int64_t ModifierKeys::intValue(ModifierKey key) { return kModifierFlags[static_cast<std::size_t>(key)]; }

std::string_view ModifierKeys::keyboardSymbols(ModifierKey key) { return kModifierSymbols[static_cast<std::size_t>(key)]; }

std::uint32_t ModifierKeys::registrarModifier(ModifierKey key)
{
    switch (key) {
    case ModifierKey::command: return HotKeyRegistrar::kSuper;
    case ModifierKey::shift: return HotKeyRegistrar::kShift;
    case ModifierKey::option: return HotKeyRegistrar::kAlt;
    case ModifierKey::control: return HotKeyRegistrar::kControl;
    }
    return 0;
}

std::string_view KeyCodes::rawValue(KeyCode key) { return kKeyNames[static_cast<std::size_t>(key)]; }

std::optional<KeyCode> KeyCodes::fromRawValue(std::string_view text)
{
    for (std::size_t index = 0; index < kKeyNames.size(); ++index)
        if (kKeyNames[index] == text)
            return static_cast<KeyCode>(index);
    return std::nullopt;
}

int KeyCodes::carbonKeyCode(KeyCode key) { return kCarbonKeyCodes[static_cast<std::size_t>(key)]; }

std::uint32_t KeyCodes::keysym(KeyCode key)
{
    if (key == KeyCode::SPACE)
        return kSpaceKeysym;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(rawValue(key)[0]) - 'A' + 'a');  // XK_a ... XK_z
}

std::int64_t KeyCombo::carbonModifiers() const
{
    std::int64_t sum = 0;
    for (auto modifier : combination)
        sum += ModifierKeys::intValue(modifier);
    return sum;
}

std::uint32_t KeyCombo::registrarModifiers() const
{
    std::uint32_t mask = 0;
    for (auto modifier : combination)
        mask |= ModifierKeys::registrarModifier(modifier);
    return mask;
}

std::shared_ptr<const KeyCombo> KeyCombo::commandShift()
{
    static const auto shared = std::make_shared<const KeyCombo>(KeyCombo{{ModifierKey::command, ModifierKey::shift}});
    return shared;
}

std::string_view Signatures::rawValue(Signature) { return "openSearch"; }

std::optional<Signature> Signatures::fromRawValue(std::string_view text)
{
    if (text == "openSearch")
        return Signature::openSearch;
    return std::nullopt;
}

std::optional<HotKeyID> HotKeyIDs::fromRawValue(std::int64_t value)
{
    if (value >= 0 && value <= 2)
        return static_cast<HotKeyID>(value);
    return std::nullopt;
}

std::uint32_t fourCharCode(std::u16string_view name)
{
    std::uint32_t code = 0;
    for (char16_t unit : name)
        code = (code << 8) + unit;
    return code;
}

std::uint32_t fourCharCode(std::string_view name)
{
    // The names in use are ASCII, where a byte is a UTF-16 unit.
    std::u16string units;
    for (char byte : name)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return fourCharCode(std::u16string_view(units));
}
