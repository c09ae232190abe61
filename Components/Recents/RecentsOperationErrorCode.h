// The recents list's load errors (domain "com.orvane.ui.recentlyUploaded"): raised by the recents files
// provider and read by the list to pick its placeholder.
#pragma once

#include <optional>
#include <string>

#include "Platform/Error.h"

enum class RecentsOperationErrorCode : int {
    applicationNotInitialized = -1,
    noDrivesAdded = -2,
    noDriveMounted = -3,
};

inline constexpr const char* kRecentsErrorDomain = "com.orvane.ui.recentlyUploaded";
// The test harness's recents stand-in fails its loads in a domain of its own, with the same codes.
inline constexpr const char* kRecentsTestErrorDomain = "com.ui.tests";

// Only the three values convert.
std::optional<RecentsOperationErrorCode> recentsOperationErrorCodeFromRawValue(int value);
// "Application not initialized.", "No drives added.", "No drive mounted."
std::string debugDescription(RecentsOperationErrorCode code);
Error makeRecentsError(RecentsOperationErrorCode code);
// The code of an error of the recents domain (or of the test harness's), none for any other error.
std::optional<RecentsOperationErrorCode> recentsOperationErrorCode(const Error& error);
