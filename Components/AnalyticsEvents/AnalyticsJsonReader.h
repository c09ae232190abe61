// Reads the stored form of an event key by key, remembering the first key that is missing or of the
// wrong kind; the decoders return that as their error. Used only by the event types' decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/AnalyticsEvents/AnalyticsEvents.h"
#include "Platform/Error.h"

// Not thread-safe: one decoder's local object.
class AnalyticsJsonReader {
public:
    static constexpr const char* kErrorDomain = "DecodingError";

    explicit AnalyticsJsonReader(const nlohmann::json& data);

    std::string text(const char* key);
    std::optional<std::string> optionalText(const char* key);
    std::int64_t integer(const char* key);
    std::optional<std::int64_t> optionalInteger(const char* key);
    double number(const char* key);
    bool boolean(const char* key);
    AnalyticsDate date(const char* key);
    AnalyticsAdditionalParams params(const char* key);
    AnalyticsSelectedItems items(const char* key);
    // A text that must be one of the event-name (or module) raw values.
    std::string eventName(const char* key = "name");
    std::string eventModule(const char* key = "module");
    const nlohmann::json* value(const char* key);

    void fail(const std::string& description);
    // The error of the first failure, if any.
    std::optional<Error> error() const;

private:
    const nlohmann::json* required(const char* key);

    // Set once in the constructor.
    const nlohmann::json& m_data;
    std::optional<std::string> m_failure;
};
