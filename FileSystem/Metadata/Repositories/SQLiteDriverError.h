// The failures of a repository's SQLite driver: which operation failed (and for a query, the id) with the
// SQLite layer's error underneath.
#pragma once

#include <string>

#include "Common/Database/SQLiteError.h"
#include "Platform/Error.h"

struct SQLiteDriverError {
    enum class Kind : int { updatingFailed = 0, removingFailed = 1, queryingFailed = 2, fetchingFailed = 3 };
    static constexpr const char* kDomain = "OrvaneDriveFS.SQLiteDriverError";

    Kind kind = Kind::fetchingFailed;
    std::string id;  // queryingFailed only
    SQLiteError underlying;

    std::string errorDescription() const;
    Error toError() const { return Error::make(kDomain, static_cast<int>(kind), errorDescription()); }
};
