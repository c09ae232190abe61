/*
 * Counts the opens of each file per process, and its writers, under the lower-cased path. An open
 * must be matched by a close with the same process name and mode, or the counts drift.
 */
#include "FileSystem/ReadPath/Cache/OpenFileHandles.h"

#include "Common/Unicode/Unicode.h"

void OpenFileHandles::fileOpened(const std::string& path, const std::string& processName, OpenMode mode)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    // The first open of a path creates its entry here, with no processes and zero writers.
    auto& opens = m_opens[key];
    ++opens.processes[processName];
    if (mode == OpenMode::write)
        ++opens.writers;
}

void OpenFileHandles::fileClosed(const std::string& path, const std::string& processName, OpenMode mode)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_opens.find(key);
    if (found == m_opens.end())
        return;
    auto& opens = found->second;
    // After two opens by one process, the first close leaves a count of 1 and the second removes
    // the name.
    if (auto process = opens.processes.find(processName); process != opens.processes.end() && --process->second <= 0)
        opens.processes.erase(process);
    if (mode == OpenMode::write && opens.writers > 0)
        --opens.writers;
    // Dropping the entry with its last process matters: isFileOpenedWithPath only checks that the
    // key exists.
    if (opens.processes.empty())
        m_opens.erase(found);
}

bool OpenFileHandles::isFileOpenedWithPath(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    return m_opens.contains(key);
}

bool OpenFileHandles::hasOpenWriter(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    auto found = m_opens.find(key);
    return found != m_opens.end() && found->second.writers > 0;
}

std::vector<std::string> OpenFileHandles::lockingProcessesWithPath(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    MutexLock lock(m_mutex);
    std::vector<std::string> names;
    // Readers are listed as well as writers; a file with no opens gives an empty list.
    if (auto found = m_opens.find(key); found != m_opens.end())
        for (const auto& [name, count] : found->second.processes)
            names.push_back(name);
    return names;
}
