#include "Components/AnalyticsEvents/AnalyticsJsonReader.h"

#include "Components/AnalyticsEvents/AnalyticsVocabulary.h"

AnalyticsJsonReader::AnalyticsJsonReader(const nlohmann::json& data) : m_data(data)
{
    if (!m_data.is_object())
        fail("typeMismatch(root: expected an object)");
}

void AnalyticsJsonReader::fail(const std::string& description)
{
    if (!m_failure)
        m_failure = description;
}

std::optional<Error> AnalyticsJsonReader::error() const
{
    if (!m_failure)
        return std::nullopt;
    return Error::make(kErrorDomain, 0, *m_failure);
}

const nlohmann::json* AnalyticsJsonReader::value(const char* key)
{
    if (!m_data.is_object())
        return nullptr;
    auto found = m_data.find(key);
    return found == m_data.end() ? nullptr : &*found;
}

const nlohmann::json* AnalyticsJsonReader::required(const char* key)
{
    const auto* found = value(key);
    if (!found)
        fail(std::string("keyNotFound(") + key + ")");
    return found;
}

std::string AnalyticsJsonReader::text(const char* key)
{
    const auto* found = required(key);
    if (!found)
        return {};
    if (!found->is_string()) {
        fail(std::string("typeMismatch(") + key + ": expected a string)");
        return {};
    }
    return found->get<std::string>();
}

std::optional<std::string> AnalyticsJsonReader::optionalText(const char* key)
{
    const auto* found = value(key);
    if (!found || found->is_null())
        return std::nullopt;
    if (!found->is_string()) {
        fail(std::string("typeMismatch(") + key + ": expected a string)");
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::int64_t AnalyticsJsonReader::integer(const char* key)
{
    const auto* found = required(key);
    if (!found)
        return 0;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    if (found->is_number_float()) {
        double number = found->get<double>();
        if (number == static_cast<double>(static_cast<std::int64_t>(number)))
            return static_cast<std::int64_t>(number);
    }
    fail(std::string("typeMismatch(") + key + ": expected an integer)");
    return 0;
}

std::optional<std::int64_t> AnalyticsJsonReader::optionalInteger(const char* key)
{
    const auto* found = value(key);
    if (!found || found->is_null())
        return std::nullopt;
    return integer(key);
}

double AnalyticsJsonReader::number(const char* key)
{
    const auto* found = required(key);
    if (!found)
        return 0;
    if (!found->is_number()) {
        fail(std::string("typeMismatch(") + key + ": expected a number)");
        return 0;
    }
    return found->get<double>();
}

bool AnalyticsJsonReader::boolean(const char* key)
{
    const auto* found = required(key);
    if (!found)
        return false;
    if (!found->is_boolean()) {
        fail(std::string("typeMismatch(") + key + ": expected a boolean)");
        return false;
    }
    return found->get<bool>();
}

AnalyticsDate AnalyticsJsonReader::date(const char* key)
{
    return analyticsDateFromReferenceSeconds(number(key));
}

AnalyticsAdditionalParams AnalyticsJsonReader::params(const char* key)
{
    AnalyticsAdditionalParams params;
    const auto* found = required(key);
    if (!found)
        return params;
    if (!found->is_object()) {
        fail(std::string("typeMismatch(") + key + ": expected an object)");
        return params;
    }
    for (const auto& [name, value] : found->items()) {
        if (!value.is_string()) {
            fail(std::string("typeMismatch(") + key + "." + name + ": expected a string)");
            return {};
        }
        params.emplace(name, value.get<std::string>());
    }
    return params;
}

AnalyticsSelectedItems AnalyticsJsonReader::items(const char* key)
{
    AnalyticsSelectedItems items;
    const auto* found = required(key);
    if (!found)
        return items;
    if (!found->is_array()) {
        fail(std::string("typeMismatch(") + key + ": expected an array)");
        return items;
    }
    for (const auto& element : *found) {
        if (!element.is_object()) {
            fail(std::string("typeMismatch(") + key + ": expected objects)");
            return {};
        }
        std::map<std::string, std::string> item;
        for (const auto& [name, value] : element.items()) {
            if (!value.is_string()) {
                fail(std::string("typeMismatch(") + key + "." + name + ": expected a string)");
                return {};
            }
            item.emplace(name, value.get<std::string>());
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string AnalyticsJsonReader::eventName(const char* key)
{
    auto name = text(key);
    if (!m_failure && !AnalyticsVocabulary::isEventName(name))
        fail(std::string("dataCorrupted(") + key + ": \"" + name + "\" is not an event name)");
    return name;
}

std::string AnalyticsJsonReader::eventModule(const char* key)
{
    auto module = text(key);
    if (!m_failure && !AnalyticsVocabulary::isEventModule(module))
        fail(std::string("dataCorrupted(") + key + ": \"" + module + "\" is not a module)");
    return module;
}
