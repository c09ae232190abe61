#include "FileSystem/Metadata/ThreadsafeMetadataCache.h"

#include "Common/Unicode/Unicode.h"

std::optional<std::optional<FileSystemItem>> ThreadsafeMetadataCache::lookup(const std::string& path) const
{
    const std::string key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

void ThreadsafeMetadataCache::store(const std::string& path, std::optional<FileSystemItem> item)
{
    const std::string key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_entries.insert_or_assign(key, std::move(item));
}

void ThreadsafeMetadataCache::remove(const std::string& path)
{
    const std::string key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_entries.erase(key);
}

void ThreadsafeMetadataCache::removeAll()
{
    MutexLock lock(m_mutex);
    m_entries.clear();
}
