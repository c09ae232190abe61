// The answer of every database operation: a success flag and, on failure, an error of domain
// "OrvaneDriveDatabase" whose code is SQLite's result code.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

inline constexpr const char* kOrvaneDriveDatabaseErrorDomain = "OrvaneDriveDatabase";

struct [[nodiscard]] OrvaneDriveDatabaseStatus {
    bool result = false;
    std::optional<Error> error;

    OrvaneDriveDatabaseStatus() = default;
    explicit OrvaneDriveDatabaseStatus(bool result) : result(result) {}
    OrvaneDriveDatabaseStatus(bool result, std::optional<Error> error) : result(result), error(std::move(error)) {}

    bool databaseResult() const { return result; }
    const std::optional<Error>& databaseError() const { return error; }
    explicit operator bool() const { return result; }

    static OrvaneDriveDatabaseStatus success() { return OrvaneDriveDatabaseStatus(true); }
    // False with an error of the database domain, `code` and the message (none: the empty text) as its
    // debug description.
    static OrvaneDriveDatabaseStatus databaseErrorStatusWithCode(int code, const std::optional<std::string>& message)
    {
        return {false, Error::make(kOrvaneDriveDatabaseErrorDomain, code, message.value_or(std::string()))};
    }
};
