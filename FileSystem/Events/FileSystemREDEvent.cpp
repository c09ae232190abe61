/*
 * Runs one worker that waits until a deadline or refreshNow(), takes the whole set of ids and
 * calls the refresh callback with the mutex released. Callers and worker meet only in Shared,
 * where the mutex guards the ids and flags and the condition variable ends a wait early. The
 * callback's answer decides whether the ids go back into the set and how long the next wait is.
 */
#include "FileSystem/Events/FileSystemREDEvent.h"

#include <charconv>
#include <cmath>
#include <limits>

FileSystemREDEvent::FileSystemREDEvent(RefreshBlock refreshBlock, Timing timing)
    : m_shared(std::make_shared<Shared>())
{
    {
        MutexLock lock(m_shared->mutex);
        // Set before the thread starts, because the worker computes its first deadline from it.
        m_shared->refreshTimeout = timing.refreshTimeout;
    }
    // The worker gets the shared state and not this, so it can finish its loop after the object is
    // gone.
    m_redWorkerThread.start([shared = m_shared, refreshBlock = std::move(refreshBlock), timing]() mutable {
        work(std::move(shared), std::move(refreshBlock), timing);
    });
}

FileSystemREDEvent::~FileSystemREDEvent()
{
    stop();
}

void FileSystemREDEvent::stop()
{
    {
        MutexLock lock(m_shared->mutex);
        // Changed under the mutex: otherwise the worker could test the flag, miss the notification
        // and sleep on until its deadline.
        m_shared->cancelled = true;
    }
    m_shared->wake.notify_all();
    // The last owner may let go from inside the refresh callback, on the worker itself: the worker then
    // ends after the callback and is joined once it returned.
    (void)m_redWorkerThread.joinUnlessCurrent();
}

std::optional<std::int64_t> FileSystemREDEvent::eventIdFromMessage(const nlohmann::json& object)
{
    if (!object.is_object())
        return std::nullopt;
    auto member = object.find("eventId");
    if (member == object.end())
        return std::nullopt;
    // The events request asks for max + 1: the largest id must leave room for it.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max() - 1;
    std::int64_t id = -1;
    if (member->is_number_integer() || member->is_number_unsigned()) {
        // Checked before the conversion to signed, which would turn 18446744073709551615 into -1.
        if (member->is_number_unsigned() && member->get<std::uint64_t>() > static_cast<std::uint64_t>(kLargest))
            return std::nullopt;
        id = member->get<std::int64_t>();
    } else if (member->is_number_float()) {
        double value = member->get<double>();
        // The bound lies below the largest 64-bit integer (about 9.22e18), so the cast below is
        // defined. It drops a fraction: 12.7 becomes 12.
        if (!std::isfinite(value) || value < 0 || value >= 9.0e18)
            return std::nullopt;
        id = static_cast<std::int64_t>(value);
    } else if (member->is_string()) {
        const auto& text = member->get_ref<const std::string&>();
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The whole text must be a number: "42" gives 42, while "42x" and "" are refused. "-5"
        // parses and is refused by the range check at the end.
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (id < 0 || id > kLargest)
        return std::nullopt;
    return id;
}

void FileSystemREDEvent::notifyWithJson(const nlohmann::json& object)
{
    auto id = eventIdFromMessage(object);
    if (!id)
        return;
    MutexLock lock(m_shared->mutex);
    // The set drops repeated ids and keeps them ascending, which the receiver relies on to find
    // the smallest and largest.
    m_shared->redEvents.insert(*id);
}

void FileSystemREDEvent::refreshNow()
{
    {
        MutexLock lock(m_shared->mutex);
        // Stays set until the worker reads it, so a request made during a refresh isn't lost: the
        // following wait ends at once.
        m_shared->runNow = true;
    }
    m_shared->wake.notify_all();
}

std::chrono::milliseconds FileSystemREDEvent::refreshTimeout() const
{
    MutexLock lock(m_shared->mutex);
    return m_shared->refreshTimeout;
}

std::size_t FileSystemREDEvent::pendingEventCount() const
{
    MutexLock lock(m_shared->mutex);
    return m_shared->redEvents.size();
}

void FileSystemREDEvent::work(std::shared_ptr<Shared> shared, RefreshBlock refreshBlock, Timing timing)
{
    MutexLock lock(shared->mutex);
    while (!shared->cancelled) {
        // Fixed once per round, so a wake-up without cause doesn't lengthen the period.
        const auto deadline = std::chrono::steady_clock::now() + shared->refreshTimeout;
        while (!shared->cancelled && !shared->runNow) {
            if (shared->wake.wait_until(lock, deadline) == std::cv_status::timeout)
                break;
        }
        shared->runNow = false;
        if (shared->cancelled || shared->redEvents.empty())
            continue;
        if (!refreshBlock)
            return;
        // Leaves an empty set behind, so ids that arrive during the refresh collect there and are
        // merged with the batch if it fails.
        auto batch = std::exchange(shared->redEvents, {});
        lock.unlock();
        bool fetched = refreshBlock(batch);
        lock.lock();
        // Ids of a failed request stay for the next batch.
        if (!fetched)
            shared->redEvents.insert(batch.begin(), batch.end());
        // With the default timing a failure stretches the wait from 10 to 60 seconds, and the next
        // success brings it back to 10.
        shared->refreshTimeout = fetched ? timing.refreshTimeout : timing.afterFailure;
    }
}
