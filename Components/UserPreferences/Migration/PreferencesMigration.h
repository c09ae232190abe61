// One step of the user preferences' format: the version the dictionary has after it, and the rewrite.
#pragma once

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// Interface; implementations are values used on one thread at a time.
class PreferencesMigration {
public:
    virtual ~PreferencesMigration() = default;
    virtual int version() const = 0;
    // The rewritten dictionary, or the reason it could not be rewritten.
    [[nodiscard]] virtual Expected<nlohmann::json> migrate(nlohmann::json dictionary) const = 0;
};
