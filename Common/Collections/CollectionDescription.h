// Text forms of stored values for the collections' description(): texts are quoted, numbers written,
// JSON dumped, objects with a description() or an operator<< use it, pointers describe what they point
// to, and anything else is written as "<object>".
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "Platform/Text/JsonText.h"

class CollectionDescription {
public:
    CollectionDescription() = delete;

    // Keys are often file names: bytes that are not UTF-8 are replaced, never thrown.
    static std::string quoted(std::string_view text) { return jsonText(nlohmann::json(std::string(text))); }

    template <typename T>
    static std::string of(const T& value)
    {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return quoted(std::string_view(value));
        } else if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<T>) {
            std::ostringstream out;
            out << value;
            return out.str();
        } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            return jsonText(value);
        } else if constexpr (requires { { value.description() } -> std::convertible_to<std::string>; }) {
            return value.description();
        } else if constexpr (requires { value == nullptr; *value; }) {
            return value == nullptr ? std::string("nil") : of(*value);
        } else if constexpr (requires { value.has_value(); *value; }) {
            return value.has_value() ? of(*value) : std::string("nil");
        } else if constexpr (requires { value.first; value.second; }) {
            return "(" + of(value.first) + ", " + of(value.second) + ")";
        } else if constexpr (requires(std::ostream& out) { out << value; }) {
            std::ostringstream out;
            out << value;
            return out.str();
        } else {
            return "<object>";
        }
    }
};
