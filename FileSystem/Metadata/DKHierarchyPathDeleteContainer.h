// Paths whose deletion is pending (handed to the delete manager) or done (deleted in the cloud, until
// the next fresh listing): such a path and everything below it count as deleted, so listings hide them.
// Paths are keyed by their exact text.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "FileSystem/Metadata/DKPathDeleteContainerProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex).
class DKHierarchyPathDeleteContainer final : public DKPathDeleteContainerProtocol {
public:
    // Dates are seconds since 1970; none removes the path's entry instead.
    void scheduleDeleteAtPath(const std::string& path, std::optional<double> modificationDate) override;
    void markDeletedAtPath(const std::string& path, std::optional<double> modificationDate) override;
    void unmarkPathDeleted(const std::string& path) override;
    void invalidateDeletedPaths() override;

    // The path or an ancestor is pending or deleted.
    bool isPathMarkedDeleted(const std::string& path) override;
    // With a date: an entry dated earlier than `modificationDate` is dropped (the item was made again
    // later) before the ancestor walk.
    bool isPathMarkedDeleted(const std::string& path, std::optional<double> modificationDate) override;

private:
    bool isDeletedLocked(const std::string& path) const REQUIRES(m_mutex);
    bool walkLocked(std::string path) const REQUIRES(m_mutex);

    Mutex m_mutex;
    // Guarded by m_mutex.
    std::map<std::string, double> m_scheduleForDelete GUARDED_BY(m_mutex);
    std::map<std::string, double> m_markAsDeleted GUARDED_BY(m_mutex);
};
