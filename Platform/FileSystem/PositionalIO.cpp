/*
 * Supplies the pread and pwrite calls for the shared loop, which tracks progress and passes each
 * call the bytes already done and the matching file offset.
 */
#include "Platform/FileSystem/PositionalIO.h"

#include <unistd.h>

#include <algorithm>

ssize_t readAllAt(int fileDescriptor, void* buffer, std::size_t size, off_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    return positional_io::repeatAt(
        [&](std::size_t done, off_t at) { return ::pread(fileDescriptor, bytes + done, size - done, at); }, size, offset,
        false);
}

ssize_t writeAllAt(int fileDescriptor, const void* buffer, std::size_t size, off_t offset, std::size_t largestWrite)
{
    const auto* bytes = static_cast<const char*>(buffer);
    return positional_io::repeatAt(
        [&](std::size_t done, off_t at) {
            const std::size_t left = size - done;
            // The cap applies per call: 1 MiB with a cap of 512 KiB takes at least two writes.
            return ::pwrite(fileDescriptor, bytes + done, largestWrite > 0 ? std::min(left, largestWrite) : left, at);
        },
        size, offset, true);
}
