// One value of a keyed archive: null, a boolean, an integer, a real, a text, a date, data, an array, a
// dictionary with text keys, or one of our own model objects. Plain values convert to and from JSON (dates
// and data in the PropertyList JSON form); a value holding a model object has no JSON form.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Platform/KeyedArchive/KeyedArchivable.h"
#include "Platform/PropertyList/PropertyList.h"

// A plain value type: thread-compatible; model objects inside are immutable and shared.
class KeyedArchiveValue {
public:
    using Date = PropertyList::Date;
    using Bytes = PropertyList::Bytes;
    using Array = std::vector<KeyedArchiveValue>;
    using Dictionary = std::map<std::string, KeyedArchiveValue>;
    using Object = std::shared_ptr<const KeyedArchivable>;
    enum class Type { null, boolean, integer, real, string, date, data, array, dictionary, object };

    KeyedArchiveValue() = default;
    KeyedArchiveValue(std::nullptr_t) {}
    KeyedArchiveValue(bool value) : m_value(value) {}
    // Integers are kept as signed 64-bit values (an unsigned value above that range wraps).
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    KeyedArchiveValue(T value) : m_value(static_cast<std::int64_t>(value))
    {
    }
    KeyedArchiveValue(double value) : m_value(value) {}
    KeyedArchiveValue(const char* value) : m_value(std::string(value)) {}
    KeyedArchiveValue(std::string value) : m_value(std::move(value)) {}
    KeyedArchiveValue(Date value) : m_value(value) {}
    KeyedArchiveValue(Bytes value) : m_value(std::move(value)) {}
    KeyedArchiveValue(Array value) : m_value(std::move(value)) {}
    KeyedArchiveValue(Dictionary value) : m_value(std::move(value)) {}
    // A null pointer makes a null value.
    template <std::derived_from<KeyedArchivable> T>
    KeyedArchiveValue(std::shared_ptr<T> object)
    {
        if (object)
            m_value = Object(std::move(object));
    }

    // Dates and data in PropertyList's JSON form become dates and data; null stays null.
    [[nodiscard]] static Expected<KeyedArchiveValue> fromJson(const nlohmann::json& json);
    // Fails when the value holds a model object anywhere.
    [[nodiscard]] Expected<nlohmann::json> toJson() const;

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::null; }

    // The value when it has that type, else none / a null pointer.
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> integerValue() const;
    // A real, or an integer as a real.
    std::optional<double> realValue() const;
    const std::string* stringValue() const { return std::get_if<std::string>(&m_value); }
    std::optional<Date> dateValue() const;
    const Bytes* dataValue() const { return std::get_if<Bytes>(&m_value); }
    const Array* arrayValue() const { return std::get_if<Array>(&m_value); }
    const Dictionary* dictionaryValue() const { return std::get_if<Dictionary>(&m_value); }
    Array* arrayValue() { return std::get_if<Array>(&m_value); }
    Dictionary* dictionaryValue() { return std::get_if<Dictionary>(&m_value); }
    const Object* objectValue() const { return std::get_if<Object>(&m_value); }
    template <std::derived_from<KeyedArchivable> T>
    std::shared_ptr<const T> object() const
    {
        auto held = objectValue();
        return held ? std::dynamic_pointer_cast<const T>(*held) : nullptr;
    }

    // Model objects compare with isEqual; everything else by value.
    bool operator==(const KeyedArchiveValue& other) const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Date, Bytes, Array, Dictionary, Object>
        m_value;
};
