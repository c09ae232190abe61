#include "Components/HotKeys/HotKey.h"

#include "Platform/Localization/LocalizedStrings.h"

namespace {
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : "+") + part;
    return text;
}

const std::string& spaceKeyName()
{
    static const std::string name = localizedString("Search", "com.orvane.search.shortcut.space", "Space");
    return name;
}
}  // namespace

std::vector<std::string> HotKey::keyList() const
{
    std::vector<std::string> keys;
    for (auto modifier : keyCombo().combination)
        keys.emplace_back(ModifierKeys::rawValue(modifier));
    keys.emplace_back(KeyCodes::rawValue(keyCode()));
    return keys;
}

std::string HotKey::shortcutText() const
{
    std::vector<std::string> parts;
    for (auto modifier : keyCombo().combination)
        parts.emplace_back(ModifierKeys::rawValue(modifier));
    std::string key(KeyCodes::rawValue(keyCode()));
    for (std::size_t index = 1; index < key.size(); ++index)
        key[index] = static_cast<char>(key[index] - 'A' + 'a');
    parts.push_back(key);
    return joined(parts);
}

BaseHotKey::BaseHotKey(int id, std::string name, std::shared_ptr<const KeyCombo> keyCombo, KeyCode keyCode,
                       std::function<void()> handler)
    : m_id(id), m_name(std::move(name)), m_keyCombo(std::move(keyCombo)), m_keyCode(keyCode), m_handler(std::move(handler))
{
}

std::string BaseHotKey::displayText() const
{
    std::vector<std::string> parts;
    for (auto modifier : keyCombo().combination) {
        switch (modifier) {
        // The global hot keys are grabbed with Super for Command and Alt for Option: the text names the keys a
        // user presses here. The stored names (HotKeyModel) keep Command and Option.
        case ModifierKey::command: parts.emplace_back("Super"); break;
        case ModifierKey::shift: parts.emplace_back("Shift(⇧)"); break;
        case ModifierKey::option: parts.emplace_back("Alt"); break;
        case ModifierKey::control: parts.emplace_back("Control"); break;
        }
    }
    parts.push_back(keyCode() == KeyCode::SPACE ? spaceKeyName() : std::string(KeyCodes::rawValue(keyCode())));
    return joined(parts);
}
