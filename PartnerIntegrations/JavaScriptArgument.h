// One argument of a script call: a scalar, an encodable object, or a (recursive) list of arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "PartnerIntegrations/JavaScriptEncodable.h"

namespace partnerkit {

class JavaScriptArgument {
public:
    using Array = std::vector<JavaScriptArgument>;

    static JavaScriptArgument string(std::string value) { return JavaScriptArgument(Payload(std::move(value))); }
    static JavaScriptArgument integer(std::int64_t value) { return JavaScriptArgument(Payload(value)); }
    static JavaScriptArgument boolean(bool value) { return JavaScriptArgument(Payload(value)); }
    static JavaScriptArgument floating(double value) { return JavaScriptArgument(Payload(value)); }
    static JavaScriptArgument object(std::shared_ptr<const JavaScriptEncodable> value)
    {
        return JavaScriptArgument(Payload(std::move(value)));
    }
    static JavaScriptArgument array(Array values)
    {
        return JavaScriptArgument(Payload(std::make_shared<const Array>(std::move(values))));
    }

    // The argument as a JSON value; an object whose representation fails gives that error, and the first
    // failing element of an array stops the conversion.
    Expected<nlohmann::json> value() const;

private:
    using Payload = std::variant<std::string, std::int64_t, bool, double, std::shared_ptr<const JavaScriptEncodable>,
                                 std::shared_ptr<const Array>>;
    explicit JavaScriptArgument(Payload payload) : m_payload(std::move(payload)) {}

    Payload m_payload;
};

}  // namespace partnerkit
