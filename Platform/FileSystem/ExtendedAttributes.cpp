/*
 * Lists and fetches extended attributes with the l-variants of the system calls, which do not
 * follow a final link. Both methods pass their call as a lambda to one helper that does the
 * sizing, reading and retrying.
 */
#include "Platform/FileSystem/ExtendedAttributes.h"

#include <sys/xattr.h>

#include <cerrno>

#include "Platform/FileSystem/PosixError.h"

namespace {

// The size, then the read into a buffer of that size; an attribute that grew in between (ERANGE) is read
// again, a few times at most.
template <typename Read>
Expected<std::string> readSized(Read read)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = read(nullptr, 0);
        if (size < 0)
            return makeUnexpected(posixError(errno));
        std::string buffer(static_cast<std::size_t>(size), '\0');
        // With size 0 the call would only ask for the size again, so an empty result is taken
        // without a second read.
        ssize_t count = size == 0 ? 0 : read(buffer.data(), buffer.size());
        if (count < 0 && errno == ERANGE)
            continue;
        if (count < 0)
            return makeUnexpected(posixError(errno));
        // The attribute may have shrunk since its size was asked, so the buffer is cut to what was
        // really read.
        buffer.resize(static_cast<std::size_t>(count));
        return buffer;
    }
    return makeUnexpected(posixError(ERANGE));
}

}  // namespace

Expected<std::vector<std::string>> ExtendedAttributes::names(const std::string& path)
{
    auto list = readSized([&](char* buffer, std::size_t size) { return ::llistxattr(path.c_str(), buffer, size); });
    if (!list)
        return makeUnexpected(list.error());
    std::vector<std::string> names;
    std::size_t start = 0;
    // Each name ends with a NUL: "user.a\0user.b\0" yields characters 0 to 5, then start moves to
    // 7 for the next name.
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i] == '\0') {
            if (i > start)
                names.push_back(list->substr(start, i - start));
            start = i + 1;
        }
    }
    return names;
}

Expected<std::string> ExtendedAttributes::value(const std::string& path, const std::string& name)
{
    return readSized([&](char* buffer, std::size_t size) { return ::lgetxattr(path.c_str(), name.c_str(), buffer, size); });
}
