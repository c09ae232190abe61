/*
 * Keeps the state of one open and hands it to concurrent requests. The strings, the handle and its
 * descriptor number are read and written under one mutex, while the flags are atomics that need no
 * lock. The handle stored by the constructor or setFileHandle is the one readDescriptor gives out,
 * once the open is set to serve its reads from it. A copy only borrows the descriptor and keeps
 * the handle id, so both objects name the same open.
 */
#include "FileSystem/Volume/VFS/DKVFSUserData.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "Platform/Identifiers/UUIDString.h"

namespace {

std::string upperCased(std::string text)
{
    // Taking unsigned char matters: toupper is undefined for negative values, which a plain char
    // can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// An open's id only names it (in the registries of open files and in the logs), and every open makes
// one: drawn without a system call.
std::string newHandleId() { return upperCased(makeLabelUUIDString()); }

}  // namespace

DKVFSUserData::DKVFSUserData() : m_handleId(newHandleId()) {}

DKVFSUserData::DKVFSUserData(std::shared_ptr<FileHandle> fileHandle, std::string filePath, DKVFSType vfsType)
    : m_vfsType(vfsType), m_handleId(newHandleId())
{
    // Must come before the move below, which empties the pointer. A null handle leaves the number
    // absent.
    if (fileHandle)
        m_fileDescriptor = fileHandle->fileDescriptor();
    m_fileHandle = std::move(fileHandle);
    m_filePath = std::move(filePath);
}

std::shared_ptr<DKVFSUserData> DKVFSUserData::copy() const
{
    auto result = std::make_shared<DKVFSUserData>();
    // Holds the guarded fields still as a group. The flags are set without this lock, so each is
    // read on its own.
    MutexLock lock(m_mutex);
    MutexLock resultLock(result->m_mutex);  // a new object no other thread sees yet
    result->m_fileDescriptor = m_fileDescriptor;
    // Built from the stored number, not from the original's handle, and never closes it: the
    // copy's reads work only while the original's handle keeps the descriptor open.
    if (m_fileDescriptor)
        result->m_fileHandle = std::make_shared<FileHandle>(*m_fileDescriptor, FileHandle::Ownership::borrowsDescriptor);
    result->m_pendingWriteNote = m_pendingWriteNote;
    result->m_fileCreated = m_fileCreated.load();
    result->m_fileWritten = m_fileWritten.load();
    result->m_firstRead = m_firstRead.load();
    result->m_firstReadAfterOpen = m_firstReadAfterOpen.load();
    result->m_vfsType = m_vfsType.load();
    result->m_keepKernelCache = m_keepKernelCache.load();
    result->m_groupId = m_groupId;
    result->m_entryId = m_entryId;
    result->m_applicationInformation = m_applicationInformation;
    result->m_handleId = m_handleId;
    result->m_filePath = m_filePath;
    result->m_openedFilePath = m_openedFilePath;
    result->m_lockFileName = m_lockFileName;
    return result;
}

std::string DKVFSUserData::description() const
{
    MutexLock lock(m_mutex);
    auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    // The two descriptor entries can differ, since setFileDescriptor leaves the handle alone.
    nlohmann::json dictionary{
        {"fileHandle:", m_fileHandle ? std::to_string(m_fileHandle->fileDescriptor()) : ""},
        {"handleId:", m_handleId},
        {"groupId:", text(m_groupId)},
        {"entryId:", text(m_entryId)},
        {"fileDescriptor:", m_fileDescriptor ? std::to_string(*m_fileDescriptor) : ""},
        {"fileCreated:", m_fileCreated.load()},
        {"fileWritten:", m_fileWritten.load()},
        {"path:", m_filePath},
        {"openedFilePath", text(m_openedFilePath)},
        {"lockFileName:", text(m_lockFileName)},
        {"firstRead:", m_firstRead.load()},
    };
    // File names on Linux may hold bytes that are not UTF-8; the replace handler substitutes them,
    // where the default one would throw from a log line. An indent of -1 keeps the text on one
    // line.
    return dictionary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<FuseReadDescriptor> DKVFSUserData::readDescriptor() const
{
    if (!m_servesReadsFromHandle)
        return std::nullopt;
    std::optional<FuseReadDescriptor> descriptor;
    FirstReadObserver observer;
    {
        MutexLock lock(m_mutex);
        if (!m_fileHandle || m_fileHandle->fileDescriptor() < 0)
            return std::nullopt;
        // The handle goes along with the number, which alone would not keep the descriptor open if
        // another thread replaced the handle during the read.
        descriptor = FuseReadDescriptor{m_fileHandle->fileDescriptor(), m_fileHandle};
        // The observer is tested first, so without one the flag stays set for
        // takeFirstReadAfterOpen. The exchange lets a single one of several simultaneous first
        // reads report.
        if (m_firstReadObserver && m_firstReadAfterOpen.exchange(false))
            observer = m_firstReadObserver;
    }
    // Called after the lock is released, because the observer receives this object and its
    // accessors lock the same mutex.
    if (observer)
        observer(*this);
    return descriptor;
}

void DKVFSUserData::setFirstReadObserver(FirstReadObserver observer)
{
    // An empty function ends the reports, though a read that already copied the old observer may
    // still call it.
    MutexLock lock(m_mutex);
    m_firstReadObserver = std::move(observer);
}

std::shared_ptr<FileHandle> DKVFSUserData::fileHandle() const
{
    MutexLock lock(m_mutex);
    return m_fileHandle;
}

void DKVFSUserData::setFileHandle(std::shared_ptr<FileHandle> handle)
{
    MutexLock lock(m_mutex);
    // The number is taken before the handle is moved away, and both change under one lock, so no
    // reader sees them out of step. Null clears both.
    m_fileDescriptor = handle ? std::optional<int>(handle->fileDescriptor()) : std::nullopt;
    m_fileHandle = std::move(handle);
}

// Getters return by value, so nothing refers to a guarded member once the lock is released.
#define DK_VFS_USER_DATA_ACCESSORS(Type, getter, setter, member) \
    Type DKVFSUserData::getter() const                             \
    {                                                              \
        MutexLock lock(m_mutex);                             \
        return member;                                             \
    }                                                              \
    void DKVFSUserData::setter(Type value)                         \
    {                                                              \
        MutexLock lock(m_mutex);                             \
        member = std::move(value);                                 \
    }

DK_VFS_USER_DATA_ACCESSORS(std::string, filePath, setFilePath, m_filePath)
DK_VFS_USER_DATA_ACCESSORS(std::optional<std::string>, openedFilePath, setOpenedFilePath, m_openedFilePath)
DK_VFS_USER_DATA_ACCESSORS(std::optional<std::string>, groupId, setGroupId, m_groupId)
DK_VFS_USER_DATA_ACCESSORS(std::optional<std::string>, entryId, setEntryId, m_entryId)
DK_VFS_USER_DATA_ACCESSORS(std::optional<int>, fileDescriptor, setFileDescriptor, m_fileDescriptor)
DK_VFS_USER_DATA_ACCESSORS(std::optional<std::string>, lockFileName, setLockFileName, m_lockFileName)

std::string DKVFSUserData::handleId() const
{
    MutexLock lock(m_mutex);
    return m_handleId;
}

std::optional<DKApplicationInformation> DKVFSUserData::applicationInformation() const
{
    MutexLock lock(m_mutex);
    return m_applicationInformation;
}

void DKVFSUserData::setApplicationInformation(std::optional<DKApplicationInformation> value)
{
    MutexLock lock(m_mutex);
    m_applicationInformation = std::move(value);
}
