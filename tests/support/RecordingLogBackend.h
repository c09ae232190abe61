// A log backend for tests: keeps every record it is handed, so a test can read what was logged (and check
// that no secret was).
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/DKLoggerBackendProtocol.h"

// Thread-safe: all methods.
class RecordingLogBackend final : public DKLoggerBackendProtocol {
public:
    struct Record {
        std::string message;
        int level = 0;
        nlohmann::json params;
        std::string file;
        std::string function;
    };

    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int) override
    {
        std::lock_guard lock(m_mutex);
        m_records.push_back({message, level, params, file ? file : "", function ? function : ""});
    }

    std::vector<Record> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    // Every record as "message params" lines.
    std::string text() const
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& record : m_records)
            text += record.message + " " + record.params.dump() + "\n";
        return text;
    }
    std::vector<std::string> messages() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> messages;
        for (const auto& record : m_records)
            messages.push_back(record.message);
        return messages;
    }
    // The messages logged since the last call.
    std::vector<std::string> takeMessages()
    {
        auto all = messages();
        std::lock_guard lock(m_mutex);
        m_records.clear();
        return all;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};
