#include "FileSystem/ReadPath/Cache/FileHandleReadingPool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr const char* kDomain = "FileSystemDownloadedFilesStorageError";

}  // namespace

FileHandleReadingPool::FileHandleReadingPool(std::filesystem::path path, std::size_t maxSustainedHandles)
    : m_path(std::move(path)), m_maxSustainedHandles(maxSustainedHandles)
{
    MutexLock lock(m_mutex);
    m_pooled.reserve(m_maxSustainedHandles);
    m_freePool.reserve(m_maxSustainedHandles);
}

FileHandleReadingPool::~FileHandleReadingPool()
{
    MutexLock lock(m_mutex);
    closeAll();
}

Expected<int> FileHandleReadingPool::acquireHandle()
{
    MutexLock lock(m_mutex);
    if (m_closed || m_markAsClosed)
        return std::unexpected(Error::make(kDomain, EBADF, "Unable to open handle for " + m_path.string()));
    int descriptor = -1;
    if (!m_freePool.empty()) {
        descriptor = m_freePool.back();
        m_freePool.pop_back();
    } else {
        descriptor = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            return std::unexpected(Error::make(kDomain, errno, "Unable to open handle for " + m_path.string()));
        // Beyond the kept ones, a descriptor of its own that is closed when it comes back.
        if (m_pooled.size() < m_maxSustainedHandles)
            m_pooled.push_back(descriptor);
    }
    ++m_usedHandles;
    return descriptor;
}

void FileHandleReadingPool::releaseHandle(int descriptor)
{
    MutexLock lock(m_mutex);
    if (m_usedHandles > 0)
        --m_usedHandles;
    if (std::find(m_pooled.begin(), m_pooled.end(), descriptor) != m_pooled.end())
        m_freePool.push_back(descriptor);
    else
        ::close(descriptor);
    if (m_usedHandles == 0 && m_markAsClosed) {
        closeAll();
        m_markAsClosed = false;
    }
}

void FileHandleReadingPool::close()
{
    MutexLock lock(m_mutex);
    if (m_usedHandles > 0)
        m_markAsClosed = true;
    else
        closeAll();
}

void FileHandleReadingPool::closeAll()
{
    for (int descriptor : m_pooled)
        ::close(descriptor);
    m_pooled.clear();
    m_freePool.clear();
    m_closed = true;
}

std::size_t FileHandleReadingPool::initialized() const
{
    MutexLock lock(m_mutex);
    return m_pooled.size();
}

std::size_t FileHandleReadingPool::usedHandles() const
{
    MutexLock lock(m_mutex);
    return m_usedHandles;
}
