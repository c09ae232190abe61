/*
 * Keeps one record per downloaded file in a map keyed by lower-cased path, so spellings that
 * differ only in letter case share a record. The key is built before the mutex is taken.
 */
#include "FileSystem/ReadPath/Cache/OVDownloadedFilesDataProvider.h"

#include <vector>

#include "Common/Unicode/Unicode.h"

void OVDownloadedFilesDataProvider::setDownloadedFile(const OVDownloadedFile& file, const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_files.insert_or_assign(std::move(key), file);
}

std::optional<OVDownloadedFile> OVDownloadedFilesDataProvider::downloadedFileAtPath(const std::string& path) const
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_files.find(key);
    if (found == m_files.end())
        return std::nullopt;
    return found->second;
}

void OVDownloadedFilesDataProvider::removeDownloadedFileAtPath(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_files.erase(key);
}

void OVDownloadedFilesDataProvider::moveDownloadedFile(const std::string& from, const std::string& to)
{
    const auto source = Unicode::lowercased(from);
    const auto destination = Unicode::lowercased(to);
    MutexLock lock(m_mutex);
    std::vector<std::pair<std::string, OVDownloadedFile>> moved;
    for (auto it = m_files.begin(); it != m_files.end();) {
        // The added slash keeps siblings out: moving "/Docs" to "/Old" turns "/docs/a.txt" into
        // "/old/a.txt" and leaves "/docs2" alone.
        if (it->first == source || it->first.starts_with(source + "/")) {
            moved.emplace_back(destination + it->first.substr(source.size()), it->second);
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    // Inserted after the scan, so a destination below the source is not moved twice; a record
    // already there is replaced.
    for (auto& [key, file] : moved)
        m_files.insert_or_assign(key, file);
}
