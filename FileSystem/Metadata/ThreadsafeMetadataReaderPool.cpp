#include "FileSystem/Metadata/ThreadsafeMetadataReaderPool.h"

#include <algorithm>

ThreadsafeMetadataReaderPool::ThreadsafeMetadataReaderPool(ReaderFactory factory,
                                                           std::vector<std::unique_ptr<MetadataReader>> freeReaders)
    : m_readerFactory(std::move(factory)), m_freePool(std::move(freeReaders))
{
}

Expected<MetadataReader*> ThreadsafeMetadataReaderPool::lend()
{
    MutexLock lock(m_mutex);
    std::unique_ptr<MetadataReader> reader;
    if (!m_freePool.empty()) {
        reader = std::move(m_freePool.back());
        m_freePool.pop_back();
    } else {
        auto made = m_readerFactory();
        if (!made)
            return std::unexpected(made.error());
        reader = std::move(*made);
    }
    auto* raw = reader.get();
    m_lent.push_back(std::move(reader));
    return raw;
}

void ThreadsafeMetadataReaderPool::takeBack(MetadataReader* reader)
{
    std::unique_ptr<MetadataReader> dropped;  // closes after the lock is released
    MutexLock lock(m_mutex);
    auto found = std::find_if(m_lent.begin(), m_lent.end(), [&](const auto& lent) { return lent.get() == reader; });
    if (found == m_lent.end())
        return;
    auto returned = std::move(*found);
    m_lent.erase(found);
    if (static_cast<std::int64_t>(m_freePool.size()) < kMaxSustainedConnections)
        m_freePool.push_back(std::move(returned));
    else
        dropped = std::move(returned);
}

std::int64_t ThreadsafeMetadataReaderPool::usedConnections() const
{
    MutexLock lock(m_mutex);
    return static_cast<std::int64_t>(m_lent.size());
}
