#include "FileSystem/ReadPath/Cache/FileHandleStorage.h"

#include <algorithm>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

std::size_t FileHandleStorage::add(OpenFileHandle handle)
{
    auto key = Unicode::lowercased(handle.path);
    MutexLock lock(m_mutex);
    auto& entry = m_handles[key];
    entry.path = handle.path;
    entry.handles.push_back(std::move(handle));
    return entry.handles.size();
}

void FileHandleStorage::remove(const std::string& path, const std::string& handleId)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_handles.find(key);
    if (found == m_handles.end())
        return;
    std::erase_if(found->second.handles, [&](const OpenFileHandle& handle) { return handle.handleId == handleId; });
    if (found->second.handles.empty())
        m_handles.erase(found);
}

void FileHandleStorage::removeAll(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    m_handles.erase(key);
}

void FileHandleStorage::rename(const std::string& from, const std::string& to)
{
    // Keys are plain lower-cased paths: the folder's opens are the keys from its own on that begin with it.
    const auto source = CloudPath::plain(Unicode::lowercased(from));
    const auto destination = CloudPath::plain(Unicode::lowercased(to));
    MutexLock lock(m_mutex);
    if (!m_handles.contains(source))
        m_handles.erase(destination);
    // The opens of the path, and of the files below it when it is a folder.
    std::vector<std::pair<std::string, Entry>> moved;
    // By whole components: the keys are lower-cased, the paths keep their spelling below the folder.
    for (auto it = m_handles.lower_bound(source); it != m_handles.end() && it->first.starts_with(source);) {
        if (!CloudPath::isAtOrBelowPlain(it->first, source)) {
            ++it;
            continue;
        }
        Entry entry = std::move(it->second);
        entry.path = CloudPath::replacingPrefix(entry.path, from, to, Unicode::equalIgnoringCase).value_or(to);
        for (auto& handle : entry.handles)
            handle.path = entry.path;
        moved.emplace_back(CloudPath::join(destination, std::string_view(it->first).substr(source.size())), std::move(entry));
        it = m_handles.erase(it);
    }
    for (auto& [key, entry] : moved)
        m_handles.insert_or_assign(key, std::move(entry));
}

void FileHandleStorage::updateEntryId(const std::string& path, const std::string& entryId)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    if (auto found = m_handles.find(key); found != m_handles.end())
        for (auto& handle : found->second.handles)
            handle.entryId = entryId;
}

std::vector<OpenFileHandle> FileHandleStorage::handles(const std::string& path) const
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_handles.find(key);
    return found == m_handles.end() ? std::vector<OpenFileHandle>{} : found->second.handles;
}

bool FileHandleStorage::hasHandlesAtOrBelow(const std::string& folder) const
{
    // The root, or an empty folder, holds every open; a folder given as "/a/" is "/a".
    const auto key = CloudPath::plain(Unicode::lowercased(folder));
    MutexLock lock(m_mutex);
    for (auto it = m_handles.lower_bound(key); it != m_handles.end() && it->first.starts_with(key); ++it)
        if (CloudPath::isAtOrBelowPlain(it->first, key))
            return true;
    return false;
}
