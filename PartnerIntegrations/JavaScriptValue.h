// A value of the script engine, held (with its context) for the object's lifetime; it can be called as a
// function and converted to a dictionary, text, boolean or number.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PartnerIntegrations/JavaScriptArgument.h"
#include "Platform/Error.h"

typedef struct _JSCValue JSCValue;

namespace partnerkit {

// Thread-safety: none; calls reaching one script context must not overlap.
class JavaScriptValue {
public:
    // Takes a reference of its own on the engine value.
    explicit JavaScriptValue(JSCValue* jsValue);
    virtual ~JavaScriptValue();
    JavaScriptValue(const JavaScriptValue&) = delete;
    JavaScriptValue& operator=(const JavaScriptValue&) = delete;

    // Calls the value as a function without a receiver. An argument that cannot be converted fails the
    // call with parsingArgumentsError and the script is not called.
    virtual Expected<std::unique_ptr<JavaScriptValue>> execute(const std::vector<JavaScriptArgument>& arguments) const;
    // An object (not an array) as a JSON object; none for anything else.
    virtual std::optional<nlohmann::json> dictionaryValue() const;
    virtual std::optional<std::string> stringValue() const;
    virtual bool boolValue() const;
    virtual std::optional<double> numberValue() const;
    bool isUndefined() const;

private:
    JSCValue* m_jsValue;
};

}  // namespace partnerkit
