// The errors search reports, as the one Error value of the system (domain kDomain, the case as code);
// fetchingFailed carries the request's own error as its underlying error.
#pragma once

#include <optional>

#include "Platform/Error.h"

class SearchError {
public:
    static constexpr const char* kDomain = "SearchError";
    enum class Code : int { fetchingFailed = 0, noDriveSelected = 1, driveIsNotConnected = 2, alreadyInProgress = 3, syncDisabled = 4 };

    static Error make(Code code, const std::optional<Error>& underlying = std::nullopt);
    // The case of a search error; none for an error of another domain.
    static std::optional<Code> codeOf(const Error& error);
};
