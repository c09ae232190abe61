#include "Common/FinderSync/DKFinderSyncBadgeContainer.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/PathPredicates.h"
#include "Common/Unicode/Unicode.h"

namespace {

}  // namespace

void DKFinderSyncBadgeContainer::addURL(const std::optional<std::string>& url, const std::optional<std::string>& path)
{
    if (!url || url->empty() || !path || path->empty())
        return;
    RecursiveMutexLock lock(m_mutex);
    m_urls.setObject(*url, *path);
}

void DKFinderSyncBadgeContainer::removeURLAtPath(const std::optional<std::string>& path)
{
    if (!path)
        return;
    RecursiveMutexLock lock(m_mutex);
    m_urls.removeObjectForKey(*path);
}

std::optional<std::string> DKFinderSyncBadgeContainer::urlForPath(const std::string& path) const
{
    RecursiveMutexLock lock(m_mutex);
    if (const auto* url = m_urls.objectForKey(path))
        return *url;
    return std::nullopt;
}

std::vector<std::string> DKFinderSyncBadgeContainer::badgedURLs() const
{
    RecursiveMutexLock lock(m_mutex);
    return m_urls.allValues();
}

void DKFinderSyncBadgeContainer::resetUrlAtPath(const std::optional<std::string>& folderPath)
{
    if (!folderPath)
        return;
    auto folder = Unicode::precomposed(*folderPath);
    RecursiveMutexLock lock(m_mutex);
    for (const auto& key : m_urls.allKeys()) {
        auto parent = CloudPath::parent(key);
        if (CloudPath::isRoot(key) || parent.empty() || compareWithPath(Unicode::precomposed(parent), folder) == 0)
            m_urls.removeObjectForKey(key);
    }
}
