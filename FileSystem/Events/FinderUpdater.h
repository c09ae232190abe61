// Makes the file manager redraw a folder of the mounted volume after its contents changed behind its back:
// after a delay, on its own serial queue, and only when a caller's filter still agrees then, it asks the
// volume to drop what the kernel caches of the item.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

class GMUserFileSystem;

// Thread-safe: all methods; every update runs on "com.orvane.finderUpdater.serialQueue", in the order of
// the time points. Filters run on that queue and take their own locks.
class FinderUpdater : public std::enable_shared_from_this<FinderUpdater> {
public:
    using Clock = DispatchQueue::Clock;
    using Filter = std::function<bool()>;
    // Drops the kernel's caches of a volume path.
    using Invalidate = std::function<Status(const std::string& volumePath)>;

    // `cloudStartPath`: the drive's start path in the cloud ("" or "/" for none).
    static std::shared_ptr<FinderUpdater> create(std::string cloudStartPath);

    // The mounted volume (none before mounting and after unmounting). Clearing it waits for an
    // invalidation in progress, so the volume may be destroyed once this returns.
    void setUserFileSystem(GMUserFileSystem* userFileSystem);
    // The same for any target (tests).
    void setInvalidation(Invalidate invalidate);
    bool hasUserFileSystem() const;

    void updateFinderAtPath(const std::string& path);
    void updateFinderAtPath(const std::string& path, std::chrono::duration<double> delay);
    void updateFinderAtPath(const std::string& path, std::chrono::duration<double> delay, Filter filter);
    void updateFinderAtPath(const std::string& path, Clock::time_point after, Filter filter);

    const std::string& cloudStartPath() const { return m_cloudStartPath; }
    // The volume path of a cloud path of the drive.
    std::string volumePath(const std::string& cloudPath) const;
    // Waits until every update due by now has run (tests, shutdown).
    void flush();

private:
    explicit FinderUpdater(std::string cloudStartPath);
    void run(const std::string& volumePath, const Filter& filter);

    // Set once in the constructor.
    const std::string m_cloudStartPath;
    const DispatchQueuePtr m_serialQueue;
    // Guards m_invalidate and m_callsInProgress. The invalidation itself runs outside the lock (it calls
    // into the kernel); replacing it waits on m_callsEnded until no call of the old one is in progress.
    mutable Mutex m_mutex;
    std::condition_variable_any m_callsEnded;
    Invalidate m_invalidate GUARDED_BY(m_mutex);
    int m_callsInProgress GUARDED_BY(m_mutex) = 0;
};
