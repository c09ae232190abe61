// A handler of named calls that answers later through a success or a failure callback.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

class DKNamedEventsAsyncHandlersProtocol {
public:
    using Success = std::function<void(const nlohmann::json& result)>;
    using Failure = std::function<void(const Error& error)>;

    virtual ~DKNamedEventsAsyncHandlersProtocol() = default;
    virtual bool canHandleEventWithName(const std::string& name) = 0;
    // Runs on the dispatcher's operation queue; calls success or failure (from any thread, possibly later).
    virtual void handleEventWithName(const std::string& name, const nlohmann::json& params, Success success,
                                     Failure failure) = 0;
};
