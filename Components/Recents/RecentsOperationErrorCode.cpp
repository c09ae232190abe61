/*
 * Converts between recents error codes and general Error values; a raw integer or an error from
 * elsewhere becomes a code only after its range or domain has been checked.
 */
#include "Components/Recents/RecentsOperationErrorCode.h"

std::optional<RecentsOperationErrorCode> recentsOperationErrorCodeFromRawValue(int value)
{
    // The cast is valid because the enum's values fill this range without gaps: -2 gives
    // noDrivesAdded, while 0 and -4 give none.
    if (value >= -3 && value <= -1)
        return static_cast<RecentsOperationErrorCode>(value);
    return std::nullopt;
}

std::string debugDescription(RecentsOperationErrorCode code)
{
    switch (code) {
    case RecentsOperationErrorCode::applicationNotInitialized:
        return "Application not initialized.";
    case RecentsOperationErrorCode::noDrivesAdded:
        return "No drives added.";
    case RecentsOperationErrorCode::noDriveMounted:
        return "No drive mounted.";
    }
    return {};
}

Error makeRecentsError(RecentsOperationErrorCode code)
{
    return Error::make(kRecentsErrorDomain, static_cast<int>(code), debugDescription(code));
}

std::optional<RecentsOperationErrorCode> recentsOperationErrorCode(const Error& error)
{
    // A code means something only within its domain; a -1 from another domain must not pick a
    // placeholder.
    if (error.domain != kRecentsErrorDomain && error.domain != kRecentsTestErrorDomain)
        return std::nullopt;
    return recentsOperationErrorCodeFromRawValue(error.code);
}
