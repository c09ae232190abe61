/*
 * Builds errors from an errno value, with the message from strerror.
 */
#include "Platform/FileSystem/PosixError.h"

#include <cstring>

Error posixError(int code, nlohmann::json userInfo)
{
    return Error::make(kPOSIXErrorDomain, code, std::strerror(code), std::move(userInfo));
}

Error posixError(int code, const std::string& what)
{
    return Error::make(kPOSIXErrorDomain, code, what + ": " + std::strerror(code));
}

// Lets string literals pick this form; they could otherwise convert equally to json or
// std::string.
Error posixError(int code, const char* what) { return posixError(code, std::string(what)); }
