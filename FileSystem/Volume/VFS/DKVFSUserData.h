// The state of one open of one file on the mounted drive. The file system that opens or creates the file
// makes it; the FUSE host hands the same object back with every read, write and release of the open, so
// everything that belongs to the open lives here and nowhere else.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "FileSystem/Volume/VFS/FileHandle.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/FUSE/FuseTypes.h"

// Which file system serves an open.
enum class DKVFSType : std::int64_t { cloud = 0, desktopSync = 1 };

// Thread-safe: all methods. fileHandle, filePath, openedFilePath, vfsType, firstRead, firstReadAfterOpen
// and readWrite are read and written indivisibly; the other fields are plain values guarded by the same
// mutex, so any accessor may be used from any request thread.
class DKVFSUserData : public FuseUserData {
public:
    DKVFSUserData();
    DKVFSUserData(std::shared_ptr<FileHandle> fileHandle, std::string filePath, DKVFSType vfsType);

    // A new object on the same descriptor (through a handle that does not close it) with the same
    // handle id and flags; readWrite is not carried over.
    std::shared_ptr<DKVFSUserData> copy() const;
    // A dictionary of the fields for log lines (absent values as empty strings).
    std::string description() const;

    bool keepsKernelCache() const override { return m_keepKernelCache.load(); }
    // The file handle's descriptor while the open serves its reads from it (set with
    // setServesReadsFromHandle). The FUSE host asks for it at every read; the first such read after the
    // open (firstReadAfterOpen) is told to the first-read observer, since it never reaches the file
    // system's read.
    std::optional<FuseReadDescriptor> readDescriptor() const override;
    // Called, outside the object's lock, with this open; set by the file system that logs first reads.
    using FirstReadObserver = std::function<void(const DKVFSUserData&)>;
    void setFirstReadObserver(FirstReadObserver observer);
    void setServesReadsFromHandle(bool value) { m_servesReadsFromHandle = value; }
    void setKeepsKernelCache(bool keep) { m_keepKernelCache = keep; }

    bool fileCreated() const { return m_fileCreated; }
    void setFileCreated(bool value) { m_fileCreated = value; }
    bool fileWritten() const { return m_fileWritten; }
    void setFileWritten(bool value) { m_fileWritten = value; }
    bool firstRead() const { return m_firstRead; }
    void setFirstRead(bool value) { m_firstRead = value; }
    bool firstReadAfterOpen() const { return m_firstReadAfterOpen; }
    void setFirstReadAfterOpen(bool value) { m_firstReadAfterOpen = value; }
    // Clears the flag and answers whether it was set (one reader wins).
    bool takeFirstReadAfterOpen() { return m_firstReadAfterOpen.exchange(false); }
    bool readWrite() const { return m_readWrite; }
    void setReadWrite(bool value) { m_readWrite = value; }
    DKVFSType vfsType() const { return m_vfsType; }
    void setVfsType(DKVFSType value) { m_vfsType = value; }

    std::shared_ptr<FileHandle> fileHandle() const;
    void setFileHandle(std::shared_ptr<FileHandle> handle);
    std::string filePath() const;
    void setFilePath(std::string path);
    std::optional<std::string> openedFilePath() const;
    void setOpenedFilePath(std::optional<std::string> path);
    std::optional<std::string> groupId() const;
    void setGroupId(std::optional<std::string> value);
    std::optional<std::string> entryId() const;
    void setEntryId(std::optional<std::string> value);
    std::optional<int> fileDescriptor() const;
    void setFileDescriptor(std::optional<int> value);
    std::optional<std::string> lockFileName() const;
    void setLockFileName(std::optional<std::string> value);
    std::string handleId() const;
    // Waits for the note of a written file begun when the open created it (nothing when none was begun).
    // Set once, before the open is handed out; called from any of its requests.
    void setPendingWriteNote(std::function<void()> wait) { m_pendingWriteNote = std::move(wait); }
    void awaitPendingWriteNote() const
    {
        if (m_pendingWriteNote)
            m_pendingWriteNote();
    }
    // The program that opened or created the file; none when unknown.
    std::optional<DKApplicationInformation> applicationInformation() const;
    void setApplicationInformation(std::optional<DKApplicationInformation> value);
    // The process that information was found for (0: none known). The requests an open's process makes
    // later through it are that program's: their caller need not be looked up again.
    pid_t applicationProcess() const { return m_applicationProcess; }
    void setApplicationProcess(pid_t process) { m_applicationProcess = process; }

private:
    std::function<void()> m_pendingWriteNote;  // set before the record is shared, read only after
    std::atomic<bool> m_fileCreated{false};
    std::atomic<bool> m_fileWritten{false};
    std::atomic<bool> m_firstRead{false};
    mutable std::atomic<bool> m_firstReadAfterOpen{false};  // taken by readDescriptor too
    std::atomic<bool> m_readWrite{false};
    std::atomic<bool> m_keepKernelCache{true};
    std::atomic<bool> m_servesReadsFromHandle{false};
    std::atomic<DKVFSType> m_vfsType{DKVFSType::cloud};
    std::atomic<pid_t> m_applicationProcess{0};
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::shared_ptr<FileHandle> m_fileHandle GUARDED_BY(m_mutex);
    std::string m_filePath GUARDED_BY(m_mutex);
    std::optional<std::string> m_openedFilePath GUARDED_BY(m_mutex);
    std::optional<std::string> m_groupId GUARDED_BY(m_mutex);
    std::optional<std::string> m_entryId GUARDED_BY(m_mutex);
    std::optional<int> m_fileDescriptor GUARDED_BY(m_mutex);
    std::optional<std::string> m_lockFileName GUARDED_BY(m_mutex);
    std::string m_handleId GUARDED_BY(m_mutex);
    std::optional<DKApplicationInformation> m_applicationInformation GUARDED_BY(m_mutex);
    FirstReadObserver m_firstReadObserver GUARDED_BY(m_mutex);
};
