// The register of opens that applications hold on the mounted drive's files: which file, which open,
// which process, whether that process locks files while it has them open, and which cloud version it
// opened. The cloud file system adds an open at open and removes it at release; the listing provider and
// the metadata refresher ask whether a file is open before they replace its record or its local copy;
// locking asks which locking processes hold a file; a finished upload updates the opens' version.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem/Metadata/Providers/ListingDataProviderDelegate.h"
#include "FileSystem/ReadPath/Cache/FileHandleStorage.h"

// Thread-safe: all methods (the storage locks itself). Paths compare without regard to letter case.
class FileHandleProvider final : public OVFileHandleProvider {
public:
    // Told the path after the removal of its last open (the thread of that removal, no lock held).
    using LastReleaseObserver = std::function<void(const std::string& path)>;

    // A new empty storage for a provider.
    static std::shared_ptr<FileHandleStorage> make();
    explicit FileHandleProvider(std::shared_ptr<FileHandleStorage> storage);

    // Replaces the observer (none: empty). The observer must not block.
    void setLastReleaseObserver(LastReleaseObserver observer);

    // Answers the number of opens of the path after this one.
    std::size_t addFileHandleWithPath(const std::string& path, const std::string& handleId,
                                      const std::string& processName, bool isLockingProcess, const std::string& entryId);
    void removeFileHandleWithPath(const std::string& path, const std::string& handleId);
    void removeFileHandlesWithPath(const std::string& path);
    void renameFileHandlesFor(const std::string& oldPath, const std::string& newPath);
    void updateEntryIdFor(const std::string& path, const std::string& entryId);

    bool isFileOpenedWithPath(const std::string& path) override;
    // Whether a file at or below the folder (or the path itself) is open.
    bool isFileOpenedAtOrBelowPath(const std::string& path) const;
    bool isFileOpenedByLockingProcessWithPath(const std::string& path) const;
    std::size_t lockingProcessesCountWithPath(const std::string& path) const;
    // Each locking process once, in no particular order.
    std::vector<std::string> lockingProcessesWithPath(const std::string& path) const;
    // The cloud version of the path's first open; none without opens.
    std::optional<std::string> entryIdFor(const std::string& path) const;

private:
    void tellIfLastRelease(const std::string& path);

    // Set once in the constructor.
    const std::shared_ptr<FileHandleStorage> m_storage;
    // Guarded by m_observerMutex (copied out before it is called).
    Mutex m_observerMutex;
    std::shared_ptr<const LastReleaseObserver> m_lastReleaseObserver GUARDED_BY(m_observerMutex);
};
