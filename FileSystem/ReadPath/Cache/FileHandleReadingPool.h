// Read descriptors on one file that is still being written (a running full download), handed to one
// reader at a time so that concurrent readers never share a file position: up to `maxSustainedHandles`
// descriptors are opened on demand and reused; a reader beyond them gets a descriptor of its own that is
// closed when it comes back. Closing the pool closes the pooled descriptors at once, or when the last
// descriptor handed out comes back; after that the pool hands out nothing, so that a reader that found it
// late never opens a file that a new download may have put at the same path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

// Thread-safe: all methods (m_mutex guards the counters, the descriptors and the flags; the descriptors
// are opened and closed under it, which takes no other lock and calls nothing out).
class FileHandleReadingPool {
public:
    static constexpr std::size_t kMaxSustainedHandles = 10;

    explicit FileHandleReadingPool(std::filesystem::path path, std::size_t maxSustainedHandles = kMaxSustainedHandles);
    ~FileHandleReadingPool();
    FileHandleReadingPool(const FileHandleReadingPool&) = delete;
    FileHandleReadingPool& operator=(const FileHandleReadingPool&) = delete;

    // A read descriptor of the caller's own until it gives it back with releaseHandle(). Fails with
    // "Unable to open handle for " and the path when the file cannot be opened, and when the pool is
    // closed.
    Expected<int> acquireHandle();
    // Gives back a descriptor that acquireHandle() answered; it must not be used afterwards.
    void releaseHandle(int descriptor);
    // Closes the pooled descriptors now, or when the last one handed out comes back.
    void close();

    const std::filesystem::path& path() const { return m_path; }
    // Descriptors the pool keeps open (handed out or free), and those handed out.
    std::size_t initialized() const;
    std::size_t usedHandles() const;

private:
    void closeAll() REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::filesystem::path m_path;
    const std::size_t m_maxSustainedHandles;

    mutable Mutex m_mutex;
    std::vector<int> m_pooled GUARDED_BY(m_mutex);    // every descriptor the pool keeps
    std::vector<int> m_freePool GUARDED_BY(m_mutex);  // the kept ones not handed out, used as a stack
    std::size_t m_usedHandles GUARDED_BY(m_mutex) = 0;
    bool m_markAsClosed GUARDED_BY(m_mutex) = false;  // close the kept ones when the last comes back
    bool m_closed GUARDED_BY(m_mutex) = false;
};
