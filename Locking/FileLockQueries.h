// The two query operations that the active and the passive gateway share: the lock status of a path and
// the lock that holds it, timed as a `query` action and logged on failure.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Locking/FileLockQueryResponder.h"

namespace locking {

using FileLockStatusCompletion = std::function<void(FileLockingResult<FileLockStatus>)>;
using RemoteFileLockCompletion = std::function<void(FileLockingResult<std::optional<FileLock>>)>;

// Stateless; thread-safe.
class FileLockQueries {
public:
    FileLockQueries() = delete;

    static void fileLockStatus(FileLockQueryResponder& responder,
                               const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                               const std::shared_ptr<FileLockingLogger>& logger, const std::string& path,
                               FileLockQueryOptions options, FileLockStatusCompletion completion);
    // The lock of a locked path (of either origin), none for an unlocked one.
    static void remoteFileLock(FileLockQueryResponder& responder,
                               const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                               const std::shared_ptr<FileLockingLogger>& logger, const std::string& path,
                               FileLockQueryOptions options, RemoteFileLockCompletion completion);
};

}  // namespace locking
