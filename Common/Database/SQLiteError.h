// The one error type of the project's SQLite layer: which step failed and the text that explains it. It
// becomes an Error of domain "OrvaneDriveFS.SQLiteError" whose code is the case's position.
#pragma once

#include <string>

#include "Platform/Error.h"

enum class SQLiteErrorKind : int { open = 0, prepare = 1, step = 2, bind = 3, execute = 4 };

struct SQLiteError {
    SQLiteErrorKind kind = SQLiteErrorKind::execute;
    // The library message for open, step and execute; the SQL text (or "Unknown error occurred") for
    // prepare; the built message for bind.
    std::string payload;
    // The library's result code, when the library gave one (0 otherwise).
    int code = 0;

    static constexpr const char* kUnknownError = "Unknown error occurred";
    static constexpr const char* kDomain = "OrvaneDriveFS.SQLiteError";

    std::string errorDescription() const
    {
        if (kind == SQLiteErrorKind::prepare)
            return payload + " statement could not be prepared";
        return payload;
    }
    Error toError() const { return Error::make(kDomain, static_cast<int>(kind), errorDescription()); }
};

template <typename T>
using SQLiteResult = std::expected<T, SQLiteError>;
