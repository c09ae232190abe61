// The per-drive database of older releases ("OrvaneDB.db", table OrvaneUploadQueue) in which they queued
// uploads. Nothing is queued here any more: the daemon opens it at mount only so that the upload engine can
// take over what an older release left, listing the queued files once and removing each one it took.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Database/OrvaneDriveFile.h"
#include "Common/Database/SQLiteDatabase.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex serializes every operation on the one connection).
class OrvaneDriveDb {
public:
    static constexpr const char* kFileName = "OrvaneDB.db";
    static constexpr const char* kCreateTable =
        "CREATE TABLE OrvaneUploadQueue (filePath TEXT, FileID TEXT, CurrentVersionPath TEXT, ParentFolderID TEXT, "
        "FileDeleted NUMERIC, FileUploadStatus NUMERIC, FileVersionChecksum TEXT, FileVersionEntryID TEXT, "
        "FileUploaderPID NUMERIC, VersionModifiedDate NUMERIC);";

    // Opens the file, creating it with the empty queue table when it does not exist. The object exists even
    // when that failed; every operation then finds no connection.
    explicit OrvaneDriveDb(const std::filesystem::path& path);

    // Opens the file read-write without creating it, else creates it. True only when an existing file
    // opened (a created file answers false, as older releases did).
    bool openOrvaneDriveDb(const std::filesystem::path& path);
    // Creates the file with the queue table; always false.
    bool createOrvaneDB(const std::filesystem::path& path);
    void closeDb();
    bool isOpen() const;

    // Every queued file in ascending order of its entry id text; none with no connection, empty when the
    // query cannot be prepared or fails. A row lacking entry id, path or version path gives an empty record.
    std::optional<std::vector<OrvaneDriveFile>> getAllFilesToUpload();
    // Removes the queue entries of the version copy. False with no connection or a failed bind; true
    // otherwise, also when nothing was queued for it.
    bool removeFileVersionFromUploadCache(const std::string& versionPath);
    // The take-over at mount: lists the queue once and hands each complete record to `takeOver`; every
    // record it accepts (answers true) leaves the queue. Returns the number taken over.
    std::size_t takeOverQueuedUploads(const std::function<bool(const OrvaneDriveFile&)>& takeOver);

    // No text gives the empty text; file-system paths on this platform are their own representation.
    static std::string prepareText(const std::optional<std::string>& text, bool useFileSystemRepresentation);

private:
    mutable Mutex m_mutex;
    // None when closed.
    std::unique_ptr<SQLiteDatabase> m_dbHandle GUARDED_BY(m_mutex);
};
