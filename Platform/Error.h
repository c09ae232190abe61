// The one error value of the system: a reverse-DNS domain, an integer code, a message and user info.
// Fallible operations return std::expected<T, Error>; asynchronous ones pass an Error to their failure
// callback.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

struct Error {
    // User-info keys that carry the two messages an error can have.
    static constexpr const char* kDebugDescriptionKey = "NSDebugDescription";
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

    std::string domain;
    int code = 0;
    std::string message;  // the debug description: what went wrong, for logs
    nlohmann::json userInfo = nlohmann::json::object();

    // An error whose message is also stored in the user info under kDebugDescriptionKey.
    static Error make(std::string domain, int code, std::string message,
                      nlohmann::json userInfo = nlohmann::json::object());
    // An error that wraps a lower-level error: the lower error is stored in the user info under a key
    // equal to its domain.
    static Error wrapping(std::string domain, int code, std::string message, const Error& underlying);

    // The message for a person: the localized description when the user info has one, else the message.
    std::string localizedDescription() const;
    // "domain (code): message"
    std::string description() const;
    nlohmann::json toJson() const;
    static Error fromJson(const nlohmann::json& json);

    bool operator==(const Error& other) const = default;
};

template <typename T>
using Expected = std::expected<T, Error>;

// The usual empty success value.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> makeUnexpected(Error error) { return std::unexpected<Error>(std::move(error)); }

// TRY(expr): evaluates an expected; on failure returns its error from the enclosing function, else
// yields the value (void for Status).
#define ORVANE_TRY_CONCAT_INNER(a, b) a##b
#define ORVANE_TRY_CONCAT(a, b) ORVANE_TRY_CONCAT_INNER(a, b)
#define TRY(expr)                                                                     \
    ({                                                                                \
        auto&& ORVANE_TRY_CONCAT(_try_result_, __LINE__) = (expr);                    \
        if (!ORVANE_TRY_CONCAT(_try_result_, __LINE__))                               \
            return std::unexpected(std::move(ORVANE_TRY_CONCAT(_try_result_, __LINE__)).error()); \
        std::move(ORVANE_TRY_CONCAT(_try_result_, __LINE__)).value();                 \
    })
