/*
 * Queues each update as a task that runs the caller's filter, copies the current invalidation
 * target and calls it. The target can be replaced at any time: a counter of calls in progress,
 * guarded by m_mutex with the target, lets setInvalidation() wait until the old one is out of use.
 * Cloud paths are turned into volume paths when an update is queued, not when it runs.
 */
#include "FileSystem/Events/FinderUpdater.h"

#include "Common/FileManager/PathPredicates.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/FUSE/GMUserFileSystem.h"

#include <utility>

std::shared_ptr<FinderUpdater> FinderUpdater::create(std::string cloudStartPath)
{
    return std::shared_ptr<FinderUpdater>(new FinderUpdater(std::move(cloudStartPath)));
}

FinderUpdater::FinderUpdater(std::string cloudStartPath)
    : m_cloudStartPath(std::move(cloudStartPath)),
      m_serialQueue(DispatchQueue::createSerial("com.orvane.finderUpdater.serialQueue"))
{
}

void FinderUpdater::setUserFileSystem(GMUserFileSystem* userFileSystem)
{
    if (!userFileSystem) {
        setInvalidation(nullptr);
        return;
    }
    // The mounter clears the link before the volume object goes (setUserFileSystem(nullptr)).
    setInvalidation([userFileSystem](const std::string& path) { return userFileSystem->invalidateItemAtPath(path); });
}

void FinderUpdater::setInvalidation(Invalidate invalidate)
{
    // Declared outside the locked block, so the old target's callable is destroyed after the mutex
    // is released.
    Invalidate previous;
    {
        MutexLock lock(m_mutex);
        // Swapped before waiting, so a run that starts meanwhile already sees the new target. The
        // wait releases the mutex, which run() needs to lower the counter. Calling this from
        // inside an invalidation would wait for itself.
        previous = std::exchange(m_invalidate, std::move(invalidate));
        // A call of the previous target may still be out: its target may go once this returns.
        while (m_callsInProgress != 0)
            m_callsEnded.wait(lock);
    }
}

bool FinderUpdater::hasUserFileSystem() const
{
    MutexLock lock(m_mutex);
    return static_cast<bool>(m_invalidate);
}

std::string FinderUpdater::volumePath(const std::string& cloudPath) const
{
    if (m_cloudStartPath.empty())
        return cloudPath;
    // With the start path "/Team", the cloud path "/Team/Docs" becomes "/Docs" in the volume.
    return pathByReplacingPrefixPath(cloudPath, m_cloudStartPath, "/");
}

void FinderUpdater::updateFinderAtPath(const std::string& path)
{
    updateFinderAtPath(path, Clock::now(), nullptr);
}

void FinderUpdater::updateFinderAtPath(const std::string& path, std::chrono::duration<double> delay)
{
    updateFinderAtPath(path, delay, nullptr);
}

void FinderUpdater::updateFinderAtPath(const std::string& path, std::chrono::duration<double> delay, Filter filter)
{
    updateFinderAtPath(path, Clock::now() + std::chrono::duration_cast<Clock::duration>(delay), std::move(filter));
}

void FinderUpdater::updateFinderAtPath(const std::string& path, Clock::time_point after, Filter filter)
{
    // A queued update doesn't keep the updater alive; if it is gone by then, the task does
    // nothing.
    std::weak_ptr<FinderUpdater> weakSelf = weak_from_this();
    auto task = [weakSelf, volume = volumePath(path), filter = std::move(filter)] {
        if (auto self = weakSelf.lock())
            self->run(volume, filter);
    };
    auto delay = after - Clock::now();
    // A time point of now or earlier goes straight onto the queue.
    if (delay <= Clock::duration::zero())
        m_serialQueue->async(std::move(task));
    else
        m_serialQueue->after(delay, std::move(task));
}

void FinderUpdater::run(const std::string& volumePath, const Filter& filter)
{
    // Asked before the target is checked, so what a filter does besides answering, such as
    // clearing the listing cache, also happens while no volume is linked.
    if (filter && !filter())
        return;
    Invalidate invalidate;
    {
        MutexLock lock(m_mutex);
        if (!m_invalidate)
            return;
        // Copied and counted under the same lock: setInvalidation() either sees this call in the
        // counter and waits, or has already swapped the target this call reads.
        invalidate = m_invalidate;
        ++m_callsInProgress;
    }
    DKLogDebug("Refresh finder", (nlohmann::json{{"path", volumePath}, {"cloudStartPath", m_cloudStartPath}}));
    auto result = invalidate(volumePath);
    {
        MutexLock lock(m_mutex);
        if (--m_callsInProgress == 0)
            m_callsEnded.notify_all();
    }
    if (!result)
        DKLogError("Refreshing directory failed", (nlohmann::json{{"path", volumePath}, {"error", result.error().message}}));
}

void FinderUpdater::flush()
{
    // An empty block on a serial queue runs after the tasks queued before it; updates whose delay
    // is still running aren't waited for.
    m_serialQueue->sync([] {});
}
