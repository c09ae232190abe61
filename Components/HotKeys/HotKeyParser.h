// Turns a key list (["Command", "Shift", "F"]: modifier names and one key, any letter case) into the
// modifiers and key of a hot key, or the first problem met.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Components/HotKeys/HotKeyModel.h"
#include "Platform/Error.h"

// Not thread-safe; one parser per parse.
class HotKeyParser {
public:
    HotKeyParser(std::optional<Signature> signature = std::nullopt, std::optional<KeyCode> keyCode = std::nullopt,
                 std::optional<std::vector<ModifierKey>> modifiers = std::nullopt, int lowerModifiers = 1,
                 int upperModifiers = 2);

    // Fills modifiers (sorted by name: Command, Control, Option, Shift) and keyCode. Errors: the
    // HotKeyParsingError cases of HotKeyErrors.
    [[nodiscard]] Status parse(const std::vector<std::string>& keys);

    void setSignature(Signature signature) { m_signature = signature; }
    const std::optional<Signature>& signature() const { return m_signature; }
    const std::optional<KeyCode>& keyCode() const { return m_keyCode; }
    const std::optional<std::vector<ModifierKey>>& modifiers() const { return m_modifiers; }

private:
    std::optional<Signature> m_signature;
    std::optional<KeyCode> m_keyCode;
    std::optional<std::vector<ModifierKey>> m_modifiers;
    int m_lowerModifiers;
    int m_upperModifiers;
};
