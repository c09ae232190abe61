// Builds a decodable value (one with nlohmann from_json) from a text-keyed dictionary, the reverse of
// DictionaryEncoder with the same date and byte forms.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// One object per operation; holds no state.
class DictionaryDecoder {
public:
    static constexpr const char* kErrorDomain = "com.orvane.DictionaryDecoder.error";

    // The decoded value, or the decoder's error (a missing key, a value of the wrong kind) when from_json
    // throws. The dictionary must hold only JSON values; anything else is a decoding error too.
    template <typename T>
    Expected<T> decode(const nlohmann::json& dictionary) const
    {
        if (!dictionary.is_object())
            return makeUnexpected(Error::make(kErrorDomain, -1, "Expected a dictionary to decode from"));
        try {
            return dictionary.get<T>();
        } catch (const nlohmann::json::exception& error) {
            return makeUnexpected(Error::make(kErrorDomain, error.id, error.what()));
        }
    }

    // The date of a number of seconds since 2001-01-01 00:00 UTC.
    static std::chrono::system_clock::time_point dateFromReferenceSeconds(double seconds);
    // Strict standard base64 (no white space or line breaks); DecodeError::decodingBase64Failed otherwise.
    static Expected<std::vector<std::uint8_t>> bytesFromBase64(const std::string& text);
};
