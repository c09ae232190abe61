/*
 * Turns search failures into Error values and back: make stores the case as the integer code
 * beside a fixed English text, and codeOf reads that integer again.
 */
#include "Components/Search/SearchError.h"

namespace {

const char* message(SearchError::Code code)
{
    switch (code) {
    case SearchError::Code::fetchingFailed:
        return "fetching search results failed";
    case SearchError::Code::noDriveSelected:
        return "no search is current";
    case SearchError::Code::driveIsNotConnected:
        return "the search's drive is not mounted";
    case SearchError::Code::alreadyInProgress:
        return "the search is in progress";
    case SearchError::Code::syncDisabled:
        return "sync is disabled";
    }
    return "search error";
}

}  // namespace

Error SearchError::make(Code code, const std::optional<Error>& underlying)
{
    if (underlying)
        return Error::wrapping(kDomain, static_cast<int>(code), message(code), *underlying);
    return Error::make(kDomain, static_cast<int>(code), message(code));
}

std::optional<SearchError::Code> SearchError::codeOf(const Error& error)
{
    // The upper bound names the last case, so a case added after syncDisabled must move it, or
    // codeOf would answer none for it. Code 5 in this domain gives none today.
    if (error.domain != kDomain || error.code < 0 || error.code > static_cast<int>(Code::syncDisabled))
        return std::nullopt;
    return static_cast<Code>(error.code);
}
