// Where the user preferences dictionary is kept: a keyed-archive file in the application, an in-memory
// dictionary in the processes that receive the preferences from it.
#pragma once

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Interface; each implementation states its own thread-safety.
class DKUserPreferencesStorage {
public:
    virtual ~DKUserPreferencesStorage() = default;
    // The stored dictionary, or the reason there is none.
    virtual Expected<nlohmann::json> read() const = 0;
    virtual Status write(const nlohmann::json& preferences) = 0;
};
