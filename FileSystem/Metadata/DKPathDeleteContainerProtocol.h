// Paths whose deletion the user made locally and that the cloud may still list: what the listing
// provider and the event manager ask before they show an item, and what the cloud file system marks and
// unmarks as it moves and deletes. A marked path and everything below it count as deleted.
#pragma once

#include <optional>
#include <string>

// Thread-safe: all methods. Dates are seconds since 1970.
class DKPathDeleteContainerProtocol {
public:
    virtual ~DKPathDeleteContainerProtocol() = default;

    // The path waits for the delete manager; none removes its entry instead.
    virtual void scheduleDeleteAtPath(const std::string& path, std::optional<double> modificationDate) = 0;
    // The file at the path took the temporary name `temporaryPath`, whose local copy never goes to the
    // cloud: the path is hidden as a scheduled one (and ends as one does), and the hiding is kept across
    // restarts for as long as the temporary name's local copy exists. Here: only scheduled.
    virtual void hideUnderTemporaryName(const std::string& path, double modificationDate,
                                        const std::string& /*temporaryPath*/)
    {
        scheduleDeleteAtPath(path, modificationDate);
    }
    // A temporary name's local copy took another temporary name: a kept hiding follows it.
    virtual void temporaryCopyRenamed(const std::string& /*temporaryPath*/, const std::string& /*newTemporaryPath*/) {}
    // The folder at `source` moved to `destination` in the cloud: every mark at or below it, and every
    // kept hiding's temporary name there, moves with it in one step. Here: nothing moves.
    virtual void moveFolderMarks(const std::string& /*source*/, const std::string& /*destination*/) {}
    // The path was deleted in the cloud (it leaves the scheduled ones); none removes its entry instead.
    virtual void markDeletedAtPath(const std::string& path, std::optional<double> modificationDate) = 0;
    // The path is neither scheduled nor deleted any more.
    virtual void unmarkPathDeleted(const std::string& path) = 0;
    // Forgets the deleted paths (a fresh listing shows what the cloud has); scheduled ones stay.
    virtual void invalidateDeletedPaths() = 0;

    // The path or an ancestor is scheduled or deleted.
    virtual bool isPathMarkedDeleted(const std::string& path) = 0;
    // With a date: a mark dated earlier than `modificationDate` is dropped (the item was made again
    // later) before the ancestor walk. None: deleted whatever the item's date.
    virtual bool isPathMarkedDeleted(const std::string& path, std::optional<double> modificationDate) = 0;
    // The path or an ancestor waits among the scheduled ones: hidden from the drive while the cloud still
    // holds it (a removal the batched deletes have not sent, a file moved aside to a temporary name, an
    // office program's removal). Here: none is.
    virtual bool isPathScheduledForDelete(const std::string& /*path*/) { return false; }
};
