// The outcome of a drive's last host discovery: a success, or a failure with whether the connection was
// the cause and the error.
#pragma once

#include <chrono>
#include <optional>

#include "Platform/Error.h"

// Value type.
struct HostsRefreshState {
    std::chrono::system_clock::time_point timestamp;
    bool succeeded = true;
    bool connectionIssues = false;
    std::optional<Error> error;

    static HostsRefreshState successWithTimestamp(std::chrono::system_clock::time_point timestamp)
    {
        return {timestamp, true, false, std::nullopt};
    }
    static HostsRefreshState failureWithTimestamp(std::chrono::system_clock::time_point timestamp, bool connectionIssues, Error error)
    {
        return {timestamp, false, connectionIssues, std::move(error)};
    }
};
