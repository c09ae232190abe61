// Errors made from POSIX error numbers: the POSIX error domain, the error number as code, the system's
// text for it as message (after what failed, when the caller says).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

// An error of kPOSIXErrorDomain with `code` and the system's description of it; `userInfo` entries are
// kept beside the debug description.
Error posixError(int code, nlohmann::json userInfo = nlohmann::json::object());

// An error of kPOSIXErrorDomain with `code` and the message "<what>: <the system's description>".
Error posixError(int code, const std::string& what);
Error posixError(int code, const char* what);
