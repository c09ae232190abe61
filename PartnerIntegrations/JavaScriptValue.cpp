/*
 * Wraps one engine value behind a counted reference taken on construction and dropped on
 * destruction, so the caller's own reference stays the caller's to release. A call turns its
 * arguments into JSON, then into engine values of the same context, and wraps what comes back in a
 * new object. The conversions read the held value and hand back C++ copies, freeing the engine's
 * text buffers with g_free.
 */
#include "PartnerIntegrations/JavaScriptValue.h"

#include <cmath>

#include <jsc/jsc.h>

#include "PartnerIntegrations/JavaScriptErrors.h"
#include "Platform/Text/JsonText.h"

namespace partnerkit {

JavaScriptValue::JavaScriptValue(JSCValue* jsValue) : m_jsValue(JSC_VALUE(g_object_ref(jsValue))) {}

JavaScriptValue::~JavaScriptValue() { g_object_unref(m_jsValue); }

Expected<std::unique_ptr<JavaScriptValue>> JavaScriptValue::execute(const std::vector<JavaScriptArgument>& arguments) const
{
    // Every argument is converted before any engine value is created, so the early return for a
    // bad one has no references to release.
    std::vector<nlohmann::json> values;
    values.reserve(arguments.size());
    for (const auto& argument : arguments) {
        auto value = argument.value();
        if (!value)
            return makeUnexpected(JavaScriptWrapperError::makeParsingArgumentsError(value.error()));
        values.push_back(std::move(*value));
    }
    JSCContext* context = jsc_value_get_context(m_jsValue);
    std::vector<JSCValue*> parameters;
    parameters.reserve(values.size());
    for (const auto& value : values)
        parameters.push_back(jsc_value_new_from_json(context, jsonText(value).c_str()));

    JSCValue* result = nullptr;
    if (jsc_value_is_function(m_jsValue)) {
        result = jsc_value_function_callv(m_jsValue, static_cast<guint>(parameters.size()), parameters.data());
    } else {
        // Calling something that is not a function raises the engine's own TypeError, which goes to the
        // context's exception hook like any other script exception; the call yields undefined.
        JSCValue* callee = m_jsValue;
        jsc_context_set_value(context, "__orvaneNotAFunction", callee);
        JSCValue* raised = jsc_context_evaluate(context, "__orvaneNotAFunction()", -1);
        if (raised)
            g_object_unref(raised);
        JSCValue* undefinedValue = jsc_value_new_undefined(context);
        // Overwrites the temporary global, so the context no longer holds the callee through that
        // name.
        jsc_context_set_value(context, "__orvaneNotAFunction", undefinedValue);
        // This reference passes to result and is dropped by the same unref as a function's return
        // value.
        result = undefinedValue;
    }
    for (auto* parameter : parameters)
        g_object_unref(parameter);
    if (!result)
        return std::unique_ptr<JavaScriptValue>();
    auto wrapped = std::make_unique<JavaScriptValue>(result);
    // The wrapper took its own reference, so the one owned here must go or the value would leak.
    g_object_unref(result);
    return wrapped;
}

std::optional<nlohmann::json> JavaScriptValue::dictionaryValue() const
{
    // Arrays and functions are objects to the engine as well, so both are excluded by name.
    if (!jsc_value_is_object(m_jsValue) || jsc_value_is_array(m_jsValue) || jsc_value_is_function(m_jsValue))
        return std::nullopt;
    char* text = jsc_value_to_json(m_jsValue, 0);
    if (!text)
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which the is_object check
    // rejects.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
    if (!parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::optional<std::string> JavaScriptValue::stringValue() const
{
    char* text = jsc_value_to_string(m_jsValue);
    if (!text)
        return std::nullopt;
    std::string result(text);
    g_free(text);
    return result;
}

bool JavaScriptValue::boolValue() const { return jsc_value_to_boolean(m_jsValue); }

std::optional<double> JavaScriptValue::numberValue() const { return jsc_value_to_double(m_jsValue); }

bool JavaScriptValue::isUndefined() const { return jsc_value_is_undefined(m_jsValue); }

}  // namespace partnerkit
