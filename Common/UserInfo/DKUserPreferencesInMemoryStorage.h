// Preferences storage over a dictionary received from the application: reads answer it, writes keep
// nothing.
#pragma once

#include <nlohmann/json.hpp>

#include "Common/UserInfo/DKUserPreferencesStorage.h"

// Thread-safe: all methods (the dictionary never changes after construction).
class DKUserPreferencesInMemoryStorage : public DKUserPreferencesStorage {
public:
    explicit DKUserPreferencesInMemoryStorage(nlohmann::json preferences)
        : m_preferences(std::move(preferences))
    {
    }

    // The dictionary given at construction; never fails.
    Expected<nlohmann::json> read() const override { return m_preferences; }
    // Stores nothing and reports success.
    Status write(const nlohmann::json&) override { return {}; }

private:
    // Set once in the constructor.
    const nlohmann::json m_preferences;
};
