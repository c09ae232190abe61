#include "Components/HotKeys/HotKeyParser.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "Components/HotKeys/HotKeyErrors.h"

namespace {
// Lower case, then the first letter of each word upper case.
std::string capitalized(const std::string& text)
{
    std::string result;
    bool wordStart = true;
    for (char byte : text) {
        auto character = static_cast<unsigned char>(byte);
        if (std::isalpha(character)) {
            result.push_back(static_cast<char>(wordStart ? std::toupper(character) : std::tolower(character)));
            wordStart = false;
        } else {
            result.push_back(byte);
            wordStart = !std::isalnum(character);
        }
    }
    return result;
}

std::string upperCased(std::string text)
{
    for (auto& byte : text)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}
}  // namespace

HotKeyParser::HotKeyParser(std::optional<Signature> signature, std::optional<KeyCode> keyCode,
                           std::optional<std::vector<ModifierKey>> modifiers, int lowerModifiers, int upperModifiers)
    : m_signature(signature), m_keyCode(keyCode), m_modifiers(std::move(modifiers)), m_lowerModifiers(lowerModifiers),
      m_upperModifiers(upperModifiers)
{
}

Status HotKeyParser::parse(const std::vector<std::string>& keys)
{
    std::set<ModifierKey> found;
    std::optional<KeyCode> key;
    for (const auto& text : keys) {
        if (auto modifier = ModifierKeys::fromRawValue(capitalized(text))) {
            if (!found.insert(*modifier).second)
                return makeUnexpected(HotKeyErrors::modifiersTheSame());
            continue;
        }
        auto code = KeyCodes::fromRawValue(upperCased(text));
        if (!code)
            return makeUnexpected(HotKeyErrors::incorrectKey(text));
        if (key)
            return makeUnexpected(HotKeyErrors::incorrectNumberOfKeyCodes());
        key = code;
    }
    const auto count = static_cast<int>(found.size());
    if (count < m_lowerModifiers || count > m_upperModifiers)
        return makeUnexpected(HotKeyErrors::incorrectNumberOfModifiers(m_lowerModifiers, m_upperModifiers));
    std::vector<ModifierKey> sorted(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end(),
              [](ModifierKey left, ModifierKey right) { return ModifierKeys::rawValue(left) < ModifierKeys::rawValue(right); });
    m_modifiers = sorted;
    if (!key)
        return makeUnexpected(HotKeyErrors::incorrectNumberOfKeyCodes());
    m_keyCode = key;
    return {};
}
