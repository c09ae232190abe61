// A handler of named calls that answers at once.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class DKNamedEventsSyncHandlersProtocol {
public:
    virtual ~DKNamedEventsSyncHandlersProtocol() = default;
    // True when this handler takes calls of that exact name.
    virtual bool canHandleEventWithName(const std::string& name) = 0;
    // Runs on the dispatcher's caller's thread. Returns the result, or none and (optionally) an error.
    virtual std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                              std::optional<Error>* error) = 0;
};
