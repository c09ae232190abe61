// The error of a base64 text that does not decode.
#pragma once

#include <string>

#include "Platform/Error.h"

// Stateless; thread-safe.
class DecodeError {
public:
    static constexpr const char* kDomain = "DecodeError";
    static constexpr int kDecodingBase64Failed = 0;
    // The user-facing description is "Unable to decode base64 string".
    static Error decodingBase64Failed();
};
