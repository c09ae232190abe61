/*
 * Keeps download records in one map under lower-cased paths, with each method preparing its keys
 * before it takes the lock. Single records are found by exact key, while folder-wide removal and
 * moves scan the whole map.
 */
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"

#include <vector>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

void InMemoryDownloadedFilesDataProvider::setDownloadedFileWithFile(const OVDownloadedFile& file, const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_files.insert_or_assign(std::move(key), file);
}

std::optional<OVDownloadedFile> InMemoryDownloadedFilesDataProvider::downloadedFileAtPath(const std::string& path) const
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_files.find(key);
    if (found == m_files.end())
        return std::nullopt;
    return found->second;
}

void InMemoryDownloadedFilesDataProvider::removeDownloadedFileWithPath(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_files.erase(key);
}

void InMemoryDownloadedFilesDataProvider::removeDownloadedFilesWithPath(const std::string& path)
{
    // Keys are plain lower-cased paths: the folder in that form is compared as text.
    const auto folder = CloudPath::plain(Unicode::lowercased(path));
    MutexLock lock(m_mutex);
    std::erase_if(m_files, [&](const auto& record) { return CloudPath::isAtOrBelowPlain(record.first, folder); });
}

void InMemoryDownloadedFilesDataProvider::moveDownloadedFileWithSource(const std::string& from, const std::string& to)
{
    const auto source = CloudPath::plain(Unicode::lowercased(from));
    const auto destination = CloudPath::plain(Unicode::lowercased(to));
    MutexLock lock(m_mutex);
    // Moved records are collected first and inserted after the scan. When "/a" moves to "/a/b", a
    // record inserted during the scan would lie below the source again and be moved twice.
    std::vector<std::pair<std::string, OVDownloadedFile>> moved;
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (CloudPath::isAtOrBelowPlain(it->first, source)) {
            // Moving "/a/b" to "/x" cuts "/a/b/c.txt" down to "/c.txt", which is joined to "/x".
            moved.emplace_back(CloudPath::join(destination, std::string_view(it->first).substr(source.size())), it->second);
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    // A record already at the destination is replaced. The lock is held throughout, so no reader
    // finds a record missing from both places.
    for (auto& [key, file] : moved)
        m_files.insert_or_assign(key, file);
}
