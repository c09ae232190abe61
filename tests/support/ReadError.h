// A program's first read of a file, for tests that hold or end what answers it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

// Opens the file and reads its first bytes; the error number the open or the read met (0: read).
inline int readErrorOf(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char bytes[4096];
    const int error = ::read(fd, bytes, sizeof bytes) >= 0 ? 0 : errno;
    ::close(fd);
    return error;
}
