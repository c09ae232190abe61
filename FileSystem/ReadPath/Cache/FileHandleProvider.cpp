#include "FileSystem/ReadPath/Cache/FileHandleProvider.h"

#include <algorithm>
#include <set>

std::shared_ptr<FileHandleStorage> FileHandleProvider::make()
{
    return std::make_shared<FileHandleStorage>();
}

FileHandleProvider::FileHandleProvider(std::shared_ptr<FileHandleStorage> storage) : m_storage(std::move(storage)) {}

std::size_t FileHandleProvider::addFileHandleWithPath(const std::string& path, const std::string& handleId,
                                                      const std::string& processName, bool isLockingProcess,
                                                      const std::string& entryId)
{
    return m_storage->add(OpenFileHandle{path, handleId, processName, isLockingProcess, entryId});
}

void FileHandleProvider::setLastReleaseObserver(LastReleaseObserver observer)
{
    MutexLock lock(m_observerMutex);
    m_lastReleaseObserver = std::make_shared<const LastReleaseObserver>(std::move(observer));
}

void FileHandleProvider::tellIfLastRelease(const std::string& path)
{
    std::shared_ptr<const LastReleaseObserver> observer;
    {
        MutexLock lock(m_observerMutex);
        observer = m_lastReleaseObserver;
    }
    if (observer && *observer && m_storage->handles(path).empty())
        (*observer)(path);
}

void FileHandleProvider::removeFileHandleWithPath(const std::string& path, const std::string& handleId)
{
    m_storage->remove(path, handleId);
    tellIfLastRelease(path);
}

void FileHandleProvider::removeFileHandlesWithPath(const std::string& path)
{
    m_storage->removeAll(path);
    tellIfLastRelease(path);
}

void FileHandleProvider::renameFileHandlesFor(const std::string& oldPath, const std::string& newPath)
{
    m_storage->rename(oldPath, newPath);
}

void FileHandleProvider::updateEntryIdFor(const std::string& path, const std::string& entryId)
{
    m_storage->updateEntryId(path, entryId);
}

bool FileHandleProvider::isFileOpenedWithPath(const std::string& path)
{
    return !m_storage->handles(path).empty();
}

bool FileHandleProvider::isFileOpenedAtOrBelowPath(const std::string& path) const
{
    return m_storage->hasHandlesAtOrBelow(path);
}

bool FileHandleProvider::isFileOpenedByLockingProcessWithPath(const std::string& path) const
{
    auto handles = m_storage->handles(path);
    return std::any_of(handles.begin(), handles.end(), [](const OpenFileHandle& handle) { return handle.isLockingProcess; });
}

std::size_t FileHandleProvider::lockingProcessesCountWithPath(const std::string& path) const
{
    auto handles = m_storage->handles(path);
    return static_cast<std::size_t>(
        std::count_if(handles.begin(), handles.end(), [](const OpenFileHandle& handle) { return handle.isLockingProcess; }));
}

std::vector<std::string> FileHandleProvider::lockingProcessesWithPath(const std::string& path) const
{
    std::set<std::string> names;
    for (const auto& handle : m_storage->handles(path))
        if (handle.isLockingProcess)
            names.insert(handle.processName);
    return {names.begin(), names.end()};
}

std::optional<std::string> FileHandleProvider::entryIdFor(const std::string& path) const
{
    auto handles = m_storage->handles(path);
    if (handles.empty())
        return std::nullopt;
    return handles.front().entryId;
}
