#include "Platform/FileSystem/SymbolicLink.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "Platform/FileSystem/PosixError.h"

Expected<std::string> symbolicLinkDestination(const std::string& path)
{
    std::string buffer(PATH_MAX, '\0');
    ssize_t count = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (count < 0)
        return makeUnexpected(posixError(errno, "readlink " + path));
    // readlink cuts a destination that does not fit short without saying so; a full buffer may be one.
    if (static_cast<std::size_t>(count) >= buffer.size())
        return makeUnexpected(posixError(ENAMETOOLONG, "readlink " + path));
    buffer.resize(static_cast<std::size_t>(count));
    return buffer;
}
