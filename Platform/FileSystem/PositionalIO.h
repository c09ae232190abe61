// Whole positional reads and writes of a file descriptor: pread and pwrite repeated after an interrupted
// call (EINTR) and after a short count, so callers see one call that did all it could.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

// Reads `size` bytes at `offset` into `buffer`, stopping early only at the end of the file. Answers the
// count read (below `size` only at the end of the file), or -1 with errno set; bytes read before an error
// are in the buffer but not counted. Never moves the descriptor's offset.
ssize_t readAllAt(int fileDescriptor, void* buffer, std::size_t size, off_t offset);

// Writes all `size` bytes of `buffer` at `offset`, at most `largestWrite` bytes per pwrite (0: no limit).
// Answers `size`, or -1 with errno set (EIO when the system writes nothing and reports no error). Never
// moves the descriptor's offset.
ssize_t writeAllAt(int fileDescriptor, const void* buffer, std::size_t size, off_t offset, std::size_t largestWrite = 0);

// A pwrite size that new page-cache pages are cheap for: writing into pages not yet cached cost about
// twice as much CPU per byte in 1 MiB pwrites as in pieces of 128-512 KiB (2 GiB: 1.1-1.4 s of CPU
// against 0.6 s), most of it the kernel's page allocation.
inline constexpr std::size_t kCheapPageCacheWrite = 512 * 1024;

namespace positional_io {

// The loop of both: `call(done, offset)` moves the bytes from `done` on at `offset` and answers what
// pread/pwrite would. A call that moves nothing ends a read (the end of the file) and fails a write.
template <class Call>
ssize_t repeatAt(Call&& call, std::size_t size, off_t offset, bool writing)
{
    std::size_t done = 0;
    while (done < size) {
        ssize_t count = call(done, offset + static_cast<off_t>(done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0) {
            if (!writing)
                break;
            errno = EIO;
            return -1;
        }
        done += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace positional_io
