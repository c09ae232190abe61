// The vocabulary of global shortcuts: modifier keys, keys, the key combination, the action a shortcut
// runs (its signature), the slot it fills (its id), and an action's built-in configuration.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ModifierKey { command, shift, option, control };

namespace ModifierKeys {
std::string_view rawValue(ModifierKey key);
std::optional<ModifierKey> fromRawValue(std::string_view text);  // case-sensitive
std::int64_t intValue(ModifierKey key);                          // the historical modifier flag (0x100 ...)
std::string_view keyboardSymbols(ModifierKey key);
std::uint32_t registrarModifier(ModifierKey key);  // Command = Super, Option = Alt
}  // namespace ModifierKeys

// The letters in keyboard order, row by row, then the space bar.
enum class KeyCode { Q, W, E, R, T, Y, U, I, O, P, A, S, D, F, G, H, J, K, L, Z, X, C, V, B, N, M, SPACE };

namespace KeyCodes {
std::string_view rawValue(KeyCode key);                     // "Q" ... "M", "SPACE"
std::optional<KeyCode> fromRawValue(std::string_view text);  // case-sensitive
int carbonKeyCode(KeyCode key);                              // the historical virtual key code
std::uint32_t keysym(KeyCode key);                           // the X keysym
}  // namespace KeyCodes

// An ordered list of modifiers; [command, shift] and [shift, command] differ.
struct KeyCombo {
    std::vector<ModifierKey> combination;

    bool operator==(const KeyCombo& other) const = default;
    std::int64_t carbonModifiers() const;
    std::uint32_t registrarModifiers() const;
    // The one shared [command, shift] of both built-in shortcuts.
    static std::shared_ptr<const KeyCombo> commandShift();
};

enum class Signature { openSearch };

namespace Signatures {
std::string_view rawValue(Signature signature);
std::optional<Signature> fromRawValue(std::string_view text);
}  // namespace Signatures

enum class HotKeyID { openSearchPrimaryHotKey = 0, openSearchSecondaryHotKey = 1, openSearchCustomHotKey = 2 };

namespace HotKeyIDs {
std::optional<HotKeyID> fromRawValue(std::int64_t value);
}

struct HotKeyCombination {
    HotKeyID id;
    std::shared_ptr<const KeyCombo> keyCombo;
    KeyCode keyCode;
};

struct HotKeyConfiguration {
    Signature signature;
    std::function<void()> handler;
    std::vector<HotKeyCombination> hotKeyCombination;
};

// The 32-bit signature code of a name: each UTF-16 unit shifted in from the right; the last four survive.
std::uint32_t fourCharCode(std::u16string_view name);
std::uint32_t fourCharCode(std::string_view name);
