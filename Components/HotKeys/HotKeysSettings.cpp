#include "Components/HotKeys/HotKeysSettings.h"

#include <charconv>

namespace {
bool isKeyList(const nlohmann::json& value)
{
    if (!value.is_array())
        return false;
    for (const auto& item : value)
        if (!item.is_string())
            return false;
    return true;
}

// { text: [texts] }
bool isIdDictionary(const nlohmann::json& value)
{
    if (!value.is_object())
        return false;
    for (const auto& [key, keys] : value.items())
        if (!isKeyList(keys))
            return false;
    return true;
}

// A decimal integer with an optional sign.
std::optional<int> decimal(const std::string& text)
{
    std::string_view digits(text);
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    for (char character : digits)
        if (character < '0' || character > '9')
            return std::nullopt;
    int value = 0;
    std::string_view whole(text);
    if (whole[0] == '+')
        whole.remove_prefix(1);
    auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (error != std::errc() || end != whole.data() + whole.size())
        return std::nullopt;
    return value;
}
}  // namespace

HotKeysSettings::HotKeysSettings(std::shared_ptr<UserDefaults> userDefaults) : m_userDefaults(std::move(userDefaults)) {}

HotKeysSettings::Shortcuts HotKeysSettings::read(const char* key) const
{
    Shortcuts result;
    auto stored = m_userDefaults->dictionaryForKey(key);
    if (!stored || !stored->is_object() || stored->empty())
        return result;
    bool allIntegers = true;
    bool allDictionaries = true;
    for (const auto& [name, value] : stored->items()) {
        allIntegers = allIntegers && value.is_number_integer();
        allDictionaries = allDictionaries && isIdDictionary(value);
    }
    if (allIntegers) {
        for (const auto& [name, value] : stored->items())
            result[name] = Entry{value.get<int>(), {}};
        return result;
    }
    if (!allDictionaries)
        return result;
    for (const auto& [name, value] : stored->items()) {
        if (value.empty())
            continue;
        auto first = value.items().begin();
        auto id = decimal(first.key());
        if (!id)
            continue;
        result[name] = Entry{*id, first.value().get<std::vector<std::string>>()};
    }
    return result;
}

HotKeysSettings::Shortcuts HotKeysSettings::customShortcuts() const { return read(kShortcutsKey); }

bool HotKeysSettings::isEnabled(const HotKey& hotKey) const { return isEnabled(hotKey.name()); }

bool HotKeysSettings::isEnabled(const std::string& name) const { return !read(kDisabledShortcutsKey).contains(name); }

void HotKeysSettings::save(const HotKey& hotKey, bool disabled)
{
    const char* key = disabled ? kDisabledShortcutsKey : kShortcutsKey;
    auto stored = m_userDefaults->dictionaryForKey(key);
    nlohmann::json dictionary = nlohmann::json::object();
    if (stored && stored->is_object()) {
        bool shaped = true;
        for (const auto& [name, value] : stored->items())
            shaped = shaped && isIdDictionary(value);
        if (shaped)
            dictionary = *stored;
    }
    if (dictionary.contains(hotKey.name()))
        return;
    dictionary[hotKey.name()] = {{std::to_string(hotKey.id()), hotKey.keyList()}};
    (void)m_userDefaults->setObject(key, dictionary);
}

void HotKeysSettings::remove(const std::string& name, bool disabled)
{
    const char* key = disabled ? kDisabledShortcutsKey : kShortcutsKey;
    auto stored = m_userDefaults->dictionaryForKey(key);
    if (!stored || !stored->is_object() || !stored->contains(name))
        return;
    stored->erase(name);
    (void)m_userDefaults->setObject(key, *stored);
}

void HotKeysSettings::removeAll()
{
    (void)m_userDefaults->removeObject(kShortcutsKey);
    (void)m_userDefaults->removeObject(kDisabledShortcutsKey);
}
