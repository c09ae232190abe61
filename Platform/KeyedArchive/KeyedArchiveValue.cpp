#include "Platform/KeyedArchive/KeyedArchiveValue.h"

#include "Platform/KeyedArchive/KeyedArchiveError.h"

namespace {

Expected<KeyedArchiveValue> fromJsonAt(const nlohmann::json& json, int depth)
{
    using Type = nlohmann::json::value_t;
    if (depth > PropertyList::kMaxDepth)
        return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::tooLarge, "value nested too deeply"));
    switch (json.type()) {
    case Type::null:
        return KeyedArchiveValue();
    case Type::boolean:
        return KeyedArchiveValue(json.get<bool>());
    case Type::number_integer:
        return KeyedArchiveValue(json.get<std::int64_t>());
    case Type::number_unsigned: {
        auto number = json.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return makeUnexpected(
                KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "integer above the signed 64-bit range"));
        return KeyedArchiveValue(static_cast<std::int64_t>(number));
    }
    case Type::number_float:
        return KeyedArchiveValue(json.get<double>());
    case Type::string:
        return KeyedArchiveValue(json.get<std::string>());
    case Type::binary:
        if (auto date = PropertyList::dateValue(json))
            return KeyedArchiveValue(*date);
        if (auto bytes = PropertyList::dataValue(json))
            return KeyedArchiveValue(std::move(*bytes));
        return makeUnexpected(
            KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "binary value of an unknown subtype"));
    case Type::array: {
        KeyedArchiveValue::Array array;
        array.reserve(json.size());
        for (const auto& element : json)
            array.push_back(TRY(fromJsonAt(element, depth + 1)));
        return KeyedArchiveValue(std::move(array));
    }
    case Type::object: {
        KeyedArchiveValue::Dictionary dictionary;
        for (const auto& [key, element] : json.items())
            dictionary.emplace(key, TRY(fromJsonAt(element, depth + 1)));
        return KeyedArchiveValue(std::move(dictionary));
    }
    case Type::discarded:
        break;
    }
    return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::unsupportedValue, "value has no archive form"));
}

}  // namespace

Expected<KeyedArchiveValue> KeyedArchiveValue::fromJson(const nlohmann::json& json)
{
    return fromJsonAt(json, 0);
}

Expected<nlohmann::json> KeyedArchiveValue::toJson() const
{
    switch (type()) {
    case Type::null:
        return nlohmann::json();
    case Type::boolean:
        return nlohmann::json(std::get<bool>(m_value));
    case Type::integer:
        return nlohmann::json(std::get<std::int64_t>(m_value));
    case Type::real:
        return nlohmann::json(std::get<double>(m_value));
    case Type::string:
        return nlohmann::json(std::get<std::string>(m_value));
    case Type::date:
        return PropertyList::makeDate(std::get<Date>(m_value));
    case Type::data:
        return PropertyList::makeData(std::get<Bytes>(m_value));
    case Type::array: {
        auto array = nlohmann::json::array();
        for (const auto& element : std::get<Array>(m_value))
            array.push_back(TRY(element.toJson()));
        return array;
    }
    case Type::dictionary: {
        auto dictionary = nlohmann::json::object();
        for (const auto& [key, element] : std::get<Dictionary>(m_value))
            dictionary[key] = TRY(element.toJson());
        return dictionary;
    }
    case Type::object:
        break;
    }
    return makeUnexpected(KeyedArchiveError::make(KeyedArchiveError::unsupportedValue,
                                                  "a model object of class " +
                                                      std::get<Object>(m_value)->archiveClassName() +
                                                      " has no JSON form"));
}

std::optional<bool> KeyedArchiveValue::boolValue() const
{
    if (auto value = std::get_if<bool>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<std::int64_t> KeyedArchiveValue::integerValue() const
{
    if (auto value = std::get_if<std::int64_t>(&m_value))
        return *value;
    return std::nullopt;
}

std::optional<double> KeyedArchiveValue::realValue() const
{
    if (auto value = std::get_if<double>(&m_value))
        return *value;
    if (auto value = std::get_if<std::int64_t>(&m_value))
        return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<KeyedArchiveValue::Date> KeyedArchiveValue::dateValue() const
{
    if (auto value = std::get_if<Date>(&m_value))
        return *value;
    return std::nullopt;
}

bool KeyedArchiveValue::operator==(const KeyedArchiveValue& other) const
{
    if (type() != other.type())
        return false;
    if (type() == Type::object) {
        const auto& mine = std::get<Object>(m_value);
        const auto& theirs = std::get<Object>(other.m_value);
        return mine == theirs || mine->isEqual(*theirs);
    }
    return m_value == other.m_value;
}
