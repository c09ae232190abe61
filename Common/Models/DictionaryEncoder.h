// Turns an encodable value (one with nlohmann to_json) into a text-keyed dictionary, the form the IPC
// payloads and the shared user defaults carry. Dates are numbers of seconds since 2001-01-01 00:00 UTC and
// raw bytes base64 text (see the helpers), on both sides of every exchange.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// One object per operation; holds no state.
class DictionaryEncoder {
public:
    // The single case of the encoder's own error.
    static constexpr const char* kEncodeErrorDomain = "DictionaryEncoder.EncodeError";
    static constexpr int kNotADictionary = 0;
    // A value whose JSON form is neither a dictionary nor a list (a bare number, text or null).
    static constexpr const char* kParseErrorDomain = "com.orvane.json.error";
    static constexpr int kParseErrorCode = 3840;

    static Error notADictionary();

    // The value's JSON form when it is a dictionary; notADictionary for a list; the parse error for a
    // bare number, text or null; the coder's error when to_json throws.
    template <typename T>
    Expected<nlohmann::json> encode(const T& value) const
    {
        nlohmann::json json;
        try {
            json = value;
        } catch (const nlohmann::json::exception& error) {
            return makeUnexpected(Error::make(kParseErrorDomain, error.id, error.what()));
        }
        return dictionaryFrom(std::move(json));
    }

    // Seconds since 2001-01-01 00:00 UTC, the date form of encoded values.
    static double referenceDateSeconds(std::chrono::system_clock::time_point date);
    // Standard base64 (RFC 4648, "=" padding, no line breaks), the byte form of encoded values.
    static std::string base64(const std::vector<std::uint8_t>& bytes);

private:
    static Expected<nlohmann::json> dictionaryFrom(nlohmann::json json);
};
