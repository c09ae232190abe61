// Localized texts: one lookup by table, key and English default. The English default is the text unless
// a translation table for that table name has been installed, and then only for the keys it holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (tables are guarded by m_mutex).
class LocalizedStrings {
public:
    // The process's catalogue, which localizedString() reads (the application installs its tables here).
    static LocalizedStrings& main();

    LocalizedStrings() = default;
    LocalizedStrings(const LocalizedStrings&) = delete;
    LocalizedStrings& operator=(const LocalizedStrings&) = delete;

    // Installs (or replaces) the table: a JSON object from keys to translated texts. Fails, and installs
    // nothing, when the object holds a value that is not a text.
    [[nodiscard]] Status installTable(const std::string& table, const nlohmann::json& translations);
    void removeTable(const std::string& table);
    // Counts the tables installed so far: readers that keep a looked-up text (fixed texts read once) read
    // it again when the count moved. Removing a table does not count.
    std::uint64_t installations() const;

    // The translation of `key` in `table`, else `englishDefault`.
    std::string string(std::string_view table, std::string_view key, std::string_view englishDefault) const;
    // The same for a counted text, whose default offers every form ("X file / files"): without a translation
    // the English entry of the key is the text, with the forms that fit `counts` (the text's counts in the
    // order of its arguments); a key without an English entry answers its default.
    std::string string(std::string_view table, std::string_view key, std::string_view englishDefault,
                       std::span<const std::int64_t> counts) const;

private:
    mutable Mutex m_mutex;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> m_tables GUARDED_BY(m_mutex);
    std::uint64_t m_installations GUARDED_BY(m_mutex) = 0;
};

// LocalizedStrings::main().string(table, key, englishDefault)
std::string localizedString(std::string_view table, std::string_view key, std::string_view englishDefault);
// LocalizedStrings::main().string(table, key, englishDefault, counts)
std::string localizedString(std::string_view table, std::string_view key, std::string_view englishDefault,
                            std::initializer_list<std::int64_t> counts);
