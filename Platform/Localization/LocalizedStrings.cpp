/*
 * Looks up display texts in installed translation tables and falls back to English. A plain lookup
 * goes from the translation to the caller's default; a counted one tries EnglishCountedTexts in
 * between. The localizedString functions forward to the shared instance from main.
 */
#include "Platform/Localization/LocalizedStrings.h"

#include "Platform/Localization/EnglishCountedTexts.h"

// Created on first use; C++ guarantees that concurrent first calls construct it once.
LocalizedStrings& LocalizedStrings::main()
{
    static LocalizedStrings strings;
    return strings;
}

Status LocalizedStrings::installTable(const std::string& table, const nlohmann::json& translations)
{
    if (!translations.is_object())
        return makeUnexpected(Error::make("com.orvane.platform.localization", 1, "translation table is not a dictionary"));
    std::map<std::string, std::string, std::less<>> entries;
    for (const auto& [key, value] : translations.items()) {
        if (!value.is_string())
            return makeUnexpected(
                Error::make("com.orvane.platform.localization", 1, "translation of \"" + key + "\" is not a text"));
        entries.emplace(key, value.get<std::string>());
    }
    // The table is complete before the lock is taken, so readers see either the old table or the
    // new one. Keys missing from the new table are gone, as nothing is merged.
    MutexLock lock(m_mutex);
    m_tables.insert_or_assign(table, std::move(entries));
    ++m_installations;
    return {};
}

void LocalizedStrings::removeTable(const std::string& table)
{
    MutexLock lock(m_mutex);
    m_tables.erase(table);
}

std::uint64_t LocalizedStrings::installations() const
{
    MutexLock lock(m_mutex);
    return m_installations;
}

// Returns a copy made under the lock, so the text outlives a later replacement of its table. An
// empty translation still counts as found.
std::string LocalizedStrings::string(std::string_view table, std::string_view key, std::string_view englishDefault) const
{
    MutexLock lock(m_mutex);
    if (auto found = m_tables.find(table); found != m_tables.end()) {
        if (auto entry = found->second.find(key); entry != found->second.end())
            return entry->second;
    }
    return std::string(englishDefault);
}

std::string LocalizedStrings::string(std::string_view table, std::string_view key, std::string_view englishDefault,
                                     std::span<const std::int64_t> counts) const
{
    {
        // The lock covers only the table lookup. A translation is returned as it stands, without
        // applying the counts.
        MutexLock lock(m_mutex);
        if (auto found = m_tables.find(table); found != m_tables.end()) {
            if (auto entry = found->second.find(key); entry != found->second.end())
                return entry->second;
        }
    }
    if (auto english = EnglishCountedTexts::text(table, key, counts))
        return std::move(*english);
    return std::string(englishDefault);
}

// The span points into the initializer list's temporary array, which lives until the end of the
// caller's full expression, long enough for this call.
std::string localizedString(std::string_view table, std::string_view key, std::string_view englishDefault,
                            std::initializer_list<std::int64_t> counts)
{
    return LocalizedStrings::main().string(table, key, englishDefault,
                                           std::span<const std::int64_t>(counts.begin(), counts.size()));
}

std::string localizedString(std::string_view table, std::string_view key, std::string_view englishDefault)
{
    return LocalizedStrings::main().string(table, key, englishDefault);
}
