// Strict readers of JSON members for the lock records: a missing key, a null or a value of the wrong type
// fails the read with a decoding error instead of defaulting, because the records cross processes and a
// half-read lock must never be taken for a whole one.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

namespace locking {

// Errors of the JSON reader; the code is the ordinal of the case.
struct LockingDecodingError {
    static constexpr const char* kDomain = "com.orvane.locking.DecodingError";
    enum Code { keyNotFound = 0, typeMismatch = 1, valueNotFound = 2 };
    static Error make(Code code, const std::string& key);
};

// Stateless; thread-safe.
class LockingJsonReader {
public:
    LockingJsonReader() = delete;

    // The member under the key; fails with keyNotFound when absent or when `object` is not an object, and
    // with valueNotFound when it is null.
    static Expected<const nlohmann::json*> member(const nlohmann::json& object, const char* key);
    static Expected<std::string> text(const nlohmann::json& object, const char* key);
    // Integers are accepted and become the same floating-point value.
    static Expected<double> number(const nlohmann::json& object, const char* key);
    static Expected<const nlohmann::json*> object(const nlohmann::json& object, const char* key);
};

}  // namespace locking
