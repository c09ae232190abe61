// A table text without arguments, read once: the first use looks it up and later uses answer the same
// text, until a translation table is installed in the process's catalogue (the language pack arriving
// after a first read), which makes the next use look it up again. Removing a table keeps the text read.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: value() may be called from any thread. A reference it returned stays valid for the
// object's life (each text read is kept), so the tables can answer `const std::string&`.
class FixedText {
public:
    // The three views must outlive the object (the tables pass literals).
    FixedText(std::string_view table, std::string_view key, std::string_view englishDefault)
        : m_table(table), m_key(key), m_englishDefault(englishDefault)
    {
    }
    FixedText(const FixedText&) = delete;
    FixedText& operator=(const FixedText&) = delete;

    const std::string& value() const;

private:
    // Set once in the constructor.
    const std::string_view m_table;
    const std::string_view m_key;
    const std::string_view m_englishDefault;

    // Guarded by m_mutex; a text is appended, never changed or dropped.
    mutable Mutex m_mutex;
    mutable std::deque<std::string> m_values GUARDED_BY(m_mutex);
    mutable std::uint64_t m_installations GUARDED_BY(m_mutex) = 0;  // the catalogue's count when m_values.back() was read
};
