// What library objects implement to be handed to the integrations script: a dictionary form.
#pragma once

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

namespace partnerkit {

class JavaScriptEncodable {
public:
    virtual ~JavaScriptEncodable() = default;
    // A JSON object, or the error that kept it from being built.
    virtual Expected<nlohmann::json> javaScriptRepresentation() const = 0;
};

}  // namespace partnerkit
