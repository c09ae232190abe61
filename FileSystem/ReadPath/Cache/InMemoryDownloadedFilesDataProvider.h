// The versions of files that were downloaded completely (or uploaded) in this run, by path without
// regard to case: a read may use the cache copy when the recorded entry id is the item's.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include "Platform/Dispatch/Mutex.h"

struct OVDownloadedFile {
    std::optional<std::string> groupId;
    std::string entryId;
    std::int64_t size = 0;
    double modificationDate = 0;  // seconds since 1970

    bool operator==(const OVDownloadedFile&) const = default;
};

// Thread-safe: all methods.
class InMemoryDownloadedFilesDataProvider {
public:
    void setDownloadedFileWithFile(const OVDownloadedFile& file, const std::string& path);
    std::optional<OVDownloadedFile> downloadedFileAtPath(const std::string& path) const;
    void removeDownloadedFileWithPath(const std::string& path);
    // Removes the records of the path and of everything below it, by whole components ("/a/b/" and "/a/b"
    // name one folder).
    void removeDownloadedFilesWithPath(const std::string& path);
    // Moves the record of `from` (and those below it) to `to`, by whole components.
    void moveDownloadedFileWithSource(const std::string& from, const std::string& to);

private:
    mutable Mutex m_mutex;
    // Guarded by m_mutex: records by lower-cased path.
    std::map<std::string, OVDownloadedFile> m_files GUARDED_BY(m_mutex);
};
