// The answer of every operation of the drive database wrapper: success, or a failure whose error has the
// domain "OrvaneDriveDatabase", SQLite's result code and a message naming the database. It is the
// project's Status with the wrapper's own names, so callers propagate it with TRY like any other.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

class [[nodiscard]] OrvaneDriveDatabaseStatus : public Status {
public:
    static constexpr const char* kErrorDomain = "OrvaneDriveDatabase";

    // Success.
    OrvaneDriveDatabaseStatus() = default;
    // The status of another operation, success or failure as it was.
    OrvaneDriveDatabaseStatus(Status status) : Status(std::move(status)) {}
    OrvaneDriveDatabaseStatus(std::unexpected<Error> failure) : Status(std::move(failure)) {}

    // A failure of SQLite's result code; an absent message gives the empty text.
    static OrvaneDriveDatabaseStatus databaseErrorStatus(int code, const std::optional<std::string>& message)
    {
        return makeUnexpected(Error::make(kErrorDomain, code, message.value_or("")));
    }

    bool databaseResult() const { return has_value(); }
    // None on success.
    std::optional<Error> databaseError() const { return has_value() ? std::nullopt : std::optional<Error>(error()); }
};
