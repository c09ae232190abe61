/*
 * Keeps, per lower-cased path, a map from handle id to open, and answers counts from it under one
 * mutex. Adding creates a path's inner map and removing its last handle drops it, so a path
 * present in the outer map has at least one open. Queries use find rather than operator[], so
 * asking about an unknown path leaves no empty entry behind.
 */
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncOpenFiles.h"

#include <set>

#include "Common/Unicode/Unicode.h"

std::string DKDesktopSyncOpenFiles::key(const std::string& path)
{
    return Unicode::lowercased(path);
}

std::size_t DKDesktopSyncOpenFiles::addFileHandleWithPath(const std::string& path, const std::string& handleId,
                                                          const std::string& processName, bool isLockingProcess,
                                                          const std::optional<std::string>& entryId)
{
    MutexLock lock(m_mutex);
    auto& opens = m_opens[key(path)];
    opens[handleId] = Open{processName, isLockingProcess, entryId};
    return opens.size();
}

void DKDesktopSyncOpenFiles::removeFileHandleWithPath(const std::string& path, const std::string& handleId)
{
    MutexLock lock(m_mutex);
    auto found = m_opens.find(key(path));
    if (found == m_opens.end())
        return;
    found->second.erase(handleId);
    if (found->second.empty())
        m_opens.erase(found);
}

bool DKDesktopSyncOpenFiles::isFileOpenedByLockingProcessWithPath(const std::string& path)
{
    return lockingProcessesCountWithPath(path) > 0;
}

std::size_t DKDesktopSyncOpenFiles::lockingProcessesCountWithPath(const std::string& path)
{
    MutexLock lock(m_mutex);
    auto found = m_opens.find(key(path));
    if (found == m_opens.end())
        return 0;
    // Process names are collected in a set, so several opens by one process count once: two
    // handles of "Writer" and one of "Calc" give 2.
    std::set<std::string> processes;
    for (const auto& [handleId, open] : found->second)
        if (open.isLockingProcess)
            processes.insert(open.processName);
    return processes.size();
}

std::size_t DKDesktopSyncOpenFiles::openCountWithPath(const std::string& path)
{
    MutexLock lock(m_mutex);
    auto found = m_opens.find(key(path));
    return found == m_opens.end() ? 0 : found->second.size();
}
