// Paths whose deletion is pending (handed to the delete manager) or done (deleted in the cloud, until
// the next fresh listing): such a path and everything below it count as deleted, so listings hide them.
// Paths are keyed by their exact text.
//
// Of the pending ones, the cloud files hidden because they took a temporary name can be kept in a file
// of the drive's data (keepTemporaryNameHidings): they stay hidden after a restart as long as the
// temporary name's local copy exists. Every other mark lives in memory only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"
#include "FileSystem/Metadata/TemporaryNameHidings.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex; the kept file is written under m_fileMutex, after m_mutex is let go).
class DKHierarchyPathDeleteContainer final : public DKPathDeleteContainerProtocol {
public:
    // Whether the local copy of a temporary name (a drive path) exists.
    using TemporaryCopyExists = std::function<bool(const std::string& temporaryPath)>;

    // Keeps the temporary-name hidings in `file` from now on: those it holds whose temporary copy still
    // exists are hidden again (scheduled), the others are dropped from it, so the cloud file shows again.
    // Once, before the container is used.
    void keepTemporaryNameHidings(std::filesystem::path file, TemporaryCopyExists copyExists);

    // Dates are seconds since 1970; none removes the path's entry instead.
    void scheduleDeleteAtPath(const std::string& path, std::optional<double> modificationDate) override;
    void hideUnderTemporaryName(const std::string& path, double modificationDate, const std::string& temporaryPath) override;
    void temporaryCopyRenamed(const std::string& temporaryPath, const std::string& newTemporaryPath) override;
    // Scheduled, deleted and kept entries keyed at or below `source` are keyed below `destination` (an
    // entry already there gives way), and kept temporary names there follow; the kept file is written once.
    void moveFolderMarks(const std::string& source, const std::string& destination) override;
    void markDeletedAtPath(const std::string& path, std::optional<double> modificationDate) override;
    void unmarkPathDeleted(const std::string& path) override;
    void invalidateDeletedPaths() override;

    // The path or an ancestor is pending or deleted.
    bool isPathMarkedDeleted(const std::string& path) override;
    // With a date: an entry dated earlier than `modificationDate` is dropped (the item was made again
    // later) before the ancestor walk.
    bool isPathMarkedDeleted(const std::string& path, std::optional<double> modificationDate) override;
    // The path or an ancestor is pending (scheduled); the deleted ones do not count.
    bool isPathScheduledForDelete(const std::string& path) override;

private:
    bool isDeletedLocked(const std::string& path) const REQUIRES(m_mutex);
    // Whether the path or an ancestor is keyed in `entries` (both maps when none).
    bool walkLocked(std::string path, const std::map<std::string, double>* entries = nullptr) const REQUIRES(m_mutex);
    // Whether the path's kept hiding ended (its schedule entry changed or went).
    bool forgetKeptLocked(const std::string& path) REQUIRES(m_mutex);
    // Writes the kept hidings as they are now.
    void saveKept() EXCLUDES(m_mutex);

    Mutex m_mutex;
    // Guarded by m_mutex.
    std::map<std::string, double> m_scheduleForDelete GUARDED_BY(m_mutex);
    std::map<std::string, double> m_markAsDeleted GUARDED_BY(m_mutex);
    // Scheduled paths hidden under a temporary name; each is also in m_scheduleForDelete.
    TemporaryNameHidings m_kept GUARDED_BY(m_mutex);
    std::optional<std::filesystem::path> m_keptFile GUARDED_BY(m_mutex);  // none: nothing is kept
    // One write at a time, each of the state it read: the last write is of the last change.
    Mutex m_fileMutex;
};
