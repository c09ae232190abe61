// Collects the event ids that arrive on the event socket and hands them, once per period, to a refresh
// callback on a worker thread of its own. Ids of a batch whose refresh failed are kept for the next one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "FileSystem/Events/OrvaneFileSystemOpenFileEvent.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Dispatch/SelfOwnedThread.h"

// Thread-safe: all methods. The refresh callback runs on the worker thread, never under m_mutex.
class FileSystemREDEvent final : public OrvaneFileSystemOpenFileEvent {
public:
    static constexpr std::chrono::milliseconds kRefreshTimeout{10000};         // between batches
    static constexpr std::chrono::milliseconds kRefreshTimeoutAfterFailure{60000};  // after a failed request

    struct Timing {
        std::chrono::milliseconds refreshTimeout = kRefreshTimeout;
        std::chrono::milliseconds afterFailure = kRefreshTimeoutAfterFailure;
    };
    // The ids of one batch, ascending; answers whether the events were fetched.
    using RefreshBlock = std::function<bool(const std::set<std::int64_t>& eventIds)>;

    // Starts the worker at once.
    FileSystemREDEvent(RefreshBlock refreshBlock, Timing timing);
    explicit FileSystemREDEvent(RefreshBlock refreshBlock) : FileSystemREDEvent(std::move(refreshBlock), Timing()) {}
    // Stops the worker (a refresh in progress completes first).
    ~FileSystemREDEvent() override;
    // The same, now: once it returns the refresh callback is not called any more.
    void stop();

    // Keeps the integer value of the object's "eventId" (a number or a numeric text); ignores others.
    void notifyWithJson(const nlohmann::json& object) override;

    // Ends the current wait: the ids collected so far go out now (tests, and a drive that comes back).
    void refreshNow();
    std::chrono::milliseconds refreshTimeout() const;
    std::size_t pendingEventCount() const;
    // The id an event message names, if usable (0 up to the largest id whose range still fits).
    static std::optional<std::int64_t> eventIdFromMessage(const nlohmann::json& object);

private:
    // What the worker shares with the object; it outlives the object when the worker ends last.
    struct Shared {
        mutable Mutex mutex;
        std::condition_variable_any wake;
        // Guarded by mutex.
        std::set<std::int64_t> redEvents GUARDED_BY(mutex);
        std::chrono::milliseconds refreshTimeout GUARDED_BY(mutex) = std::chrono::milliseconds(0);
        bool cancelled GUARDED_BY(mutex) = false;
        bool runNow GUARDED_BY(mutex) = false;
    };
    static void work(std::shared_ptr<Shared> shared, RefreshBlock refreshBlock, Timing timing);

    // Set once in the constructor.
    const std::shared_ptr<Shared> m_shared;
    // Joined by stop(); when the last owner lets go inside the refresh callback (on the worker), joined
    // once the worker has returned.
    SelfOwnedThread m_redWorkerThread;
};
