#include "Platform/FileSystem/PosixError.h"

#include <cstring>

Error posixError(int code, nlohmann::json userInfo)
{
    return Error::make(kPOSIXErrorDomain, code, std::strerror(code), std::move(userInfo));
}
