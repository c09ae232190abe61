// JSON helpers shared by the engine's value records and events: optional fields are left out when
// absent, and dates have one stored form, seconds since 1970 as a double, chosen once for every record.
#pragma once

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace upload {

using Date = std::chrono::system_clock::time_point;

// Seconds since 1970 as a double: the one date form of stored records and events.
inline double secondsSince1970(Date date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

inline Date dateFromSecondsSince1970(double seconds)
{
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
}

namespace json_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
void put(nlohmann::json& json, const char* key, const T& value)
{
    if constexpr (IsOptional<T>::value) {
        if (value)
            put(json, key, *value);
    } else if constexpr (std::is_same_v<T, Date>) {
        json[key] = secondsSince1970(value);
    } else {
        json[key] = value;
    }
}

template <class T>
void get(const nlohmann::json& json, const char* key, T& value)
{
    if constexpr (IsOptional<T>::value) {
        auto found = json.find(key);
        if (found == json.end() || found->is_null()) {
            value.reset();
        } else {
            typename T::value_type inner{};
            get(json, key, inner);
            value = std::move(inner);
        }
    } else if constexpr (std::is_same_v<T, Date>) {
        const auto& field = json.at(key);
        if (!field.is_number())
            throw nlohmann::json::type_error::create(302, std::string("date expected at ") + key, &json);
        value = dateFromSecondsSince1970(field.get<double>());
    } else {
        json.at(key).get_to(value);
    }
}

}  // namespace json_detail
}  // namespace upload

#define UPLOAD_JSON_PUT_FIELD(field) ::upload::json_detail::put(json, #field, value.field);
#define UPLOAD_JSON_GET_FIELD(field) ::upload::json_detail::get(json, #field, value.field);

// to_json/from_json over the named fields; the JSON keys are the field names.
#define UPLOAD_JSON_FIELDS(Type, ...)                                                         \
    inline void to_json(nlohmann::json& json, const Type& value)                             \
    {                                                                                         \
        json = nlohmann::json::object();                                                      \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(UPLOAD_JSON_PUT_FIELD, __VA_ARGS__))         \
    }                                                                                         \
    inline void from_json(const nlohmann::json& json, Type& value)                           \
    {                                                                                         \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(UPLOAD_JSON_GET_FIELD, __VA_ARGS__))         \
    }
