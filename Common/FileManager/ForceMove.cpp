#include "Common/FileManager/ForceMove.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "Platform/FileSystem/PosixError.h"

namespace fs = std::filesystem;

Status forceMoveItemAtPath(const fs::path& source, const fs::path& destination)
{
    auto failure = [&](int code) {
        return std::unexpected<Error>(
            posixError(code, {{"path", source.string()}, {"destination", destination.string()}}));
    };
    struct stat info {};
    fs::path parent = destination.parent_path();
    if (!parent.empty() && ::lstat(parent.c_str(), &info) != 0) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error)
            return failure(error.value());
    }
    if (::rename(source.c_str(), destination.c_str()) == 0)
        return {};
    int code = errno;
    // rename(2) cannot put an item over a folder with contents, nor a folder over a file; exchanging the
    // two still replaces the destination in one step.
    if (code != ENOTEMPTY && code != EEXIST && code != EISDIR && code != ENOTDIR)
        return failure(code);
    if (::lstat(source.c_str(), &info) != 0 || ::lstat(destination.c_str(), &info) != 0)
        return failure(code);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
        return failure(errno);
    std::error_code ignored;
    fs::remove_all(source, ignored);
    return {};
}
