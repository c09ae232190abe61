// What the sub-scenarios of the test scenario decode with. Every key a sub-scenario defines is required
// and must hold its kind; an error names the sub-scenario and the key, and rejects the whole document.
// The harness's own additions (timed steps, extra windows) are optional.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

namespace scenariodecoding {

inline constexpr const char* kErrorDomain = "com.orvane.ui.tests.scenario";
enum ErrorCode { notJson = 1, notAnObject = 2, missingKey = 3, wrongKind = 4, badEntry = 5 };

inline Error error(ErrorCode code, const char* area, const std::string& key, const std::string& what)
{
    return Error::make(kErrorDomain, code, std::string("\"") + area + "\" \"" + key + "\" " + what);
}

inline Expected<void> requireObject(const nlohmann::json& subScenario, const char* area)
{
    if (!subScenario.is_object())
        return makeUnexpected(Error::make(kErrorDomain, notAnObject, std::string("\"") + area + "\" is not an object"));
    return {};
}

// The value under a required key.
inline Expected<const nlohmann::json*> require(const nlohmann::json& object, const char* area, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return makeUnexpected(error(missingKey, area, key, "is missing"));
    return &*found;
}

inline Expected<bool> requireBoolean(const nlohmann::json& object, const char* area, const char* key)
{
    auto value = TRY(require(object, area, key));
    if (!value->is_boolean())
        return makeUnexpected(error(wrongKind, area, key, "is not a boolean"));
    return value->get<bool>();
}

inline Expected<double> requireNumber(const nlohmann::json& object, const char* area, const char* key)
{
    auto value = TRY(require(object, area, key));
    if (!value->is_number())
        return makeUnexpected(error(wrongKind, area, key, "is not a number"));
    return value->get<double>();
}

inline Expected<const nlohmann::json*> requireList(const nlohmann::json& object, const char* area, const char* key)
{
    auto value = TRY(require(object, area, key));
    if (!value->is_array())
        return makeUnexpected(error(wrongKind, area, key, "is not a list"));
    return value;
}

inline Expected<const nlohmann::json*> requireMap(const nlohmann::json& object, const char* area, const char* key)
{
    auto value = TRY(require(object, area, key));
    if (!value->is_object())
        return makeUnexpected(error(wrongKind, area, key, "is not an object"));
    return value;
}

// An optional key of the harness's own: none when missing; present, a list.
inline Expected<const nlohmann::json*> optionalList(const nlohmann::json& object, const char* area, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return nullptr;
    if (!found->is_array())
        return makeUnexpected(error(wrongKind, area, key, "is not a list"));
    return &*found;
}

inline Error entryError(const char* area, const std::string& key, const Error& reason)
{
    return error(badEntry, area, key, "holds an entry that does not decode: " + reason.message);
}

}  // namespace scenariodecoding

namespace scenariodecoding {

// A sub-scenario as the test scenario gives it: the type's default with the given keys over it (so {}
// is the default object itself), decoded by the type. `area` names it in the error.
template <typename SubScenario>
Expected<std::shared_ptr<const SubScenario>> decodeOverDefault(const nlohmann::json& given, const std::string& area)
{
    const auto& fallback = SubScenario::defaultScenario();
    if (!given.is_object())
        return makeUnexpected(Error::make(kErrorDomain, notAnObject, "\"" + area + "\" is not an object"));
    if (given.empty())
        return fallback;
    auto merged = nlohmann::json::parse(fallback->encode().dump());
    for (const auto& [name, value] : given.items())
        merged[name] = value;
    auto decoded = SubScenario::decode(merged);
    if (!decoded)
        return makeUnexpected(Error::make(kErrorDomain, badEntry, "\"" + area + "\" does not decode: " + decoded.error().message));
    return std::make_shared<const SubScenario>(std::move(*decoded));
}

}  // namespace scenariodecoding
