// Helpers the move validators share: the case-blind comparison of folders and the refusal they hand back.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "Platform/Error.h"
#include "Platform/FileSystem/PosixError.h"

namespace movevalidation {

inline bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The refusal every validator hands back: POSIX domain, code -1.
inline Error refusal()
{
    return Error{kPOSIXErrorDomain, -1, "The operation is not permitted."};
}

inline void fill(Error* error)
{
    if (error)
        *error = refusal();
}

}  // namespace movevalidation
