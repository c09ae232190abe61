#include "FileSystem/Events/FileSystemREDEvent.h"

#include <charconv>
#include <cmath>
#include <limits>

FileSystemREDEvent::FileSystemREDEvent(RefreshBlock refreshBlock, Timing timing)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->refreshTimeout = timing.refreshTimeout;
    m_redWorkerThread = std::thread(&FileSystemREDEvent::work, m_shared, std::move(refreshBlock), timing);
}

FileSystemREDEvent::~FileSystemREDEvent()
{
    stop();
}

void FileSystemREDEvent::stop()
{
    if (!m_redWorkerThread.joinable())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->cancelled = true;
    }
    m_shared->wake.notify_all();
    // The last owner may let go from inside the refresh callback, on the worker itself.
    if (m_redWorkerThread.get_id() == std::this_thread::get_id())
        m_redWorkerThread.detach();
    else
        m_redWorkerThread.join();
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
        if (member->is_number_unsigned() && member->get<std::uint64_t>() > static_cast<std::uint64_t>(kLargest))
            return std::nullopt;
        id = member->get<std::int64_t>();
    } else if (member->is_number_float()) {
        double value = member->get<double>();
        if (!std::isfinite(value) || value < 0 || value >= 9.0e18)
            return std::nullopt;
        id = static_cast<std::int64_t>(value);
    } else if (member->is_string()) {
        const auto& text = member->get_ref<const std::string&>();
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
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
    std::lock_guard lock(m_shared->mutex);
    m_shared->redEvents.insert(*id);
}

void FileSystemREDEvent::refreshNow()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->runNow = true;
    }
    m_shared->wake.notify_all();
}

std::chrono::milliseconds FileSystemREDEvent::refreshTimeout() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->refreshTimeout;
}

std::size_t FileSystemREDEvent::pendingEventCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->redEvents.size();
}

void FileSystemREDEvent::work(std::shared_ptr<Shared> shared, RefreshBlock refreshBlock, Timing timing)
{
    std::unique_lock lock(shared->mutex);
    while (!shared->cancelled) {
        shared->wake.wait_for(lock, shared->refreshTimeout, [&] { return shared->cancelled || shared->runNow; });
        shared->runNow = false;
        if (shared->cancelled || shared->redEvents.empty())
            continue;
        if (!refreshBlock)
            return;
        auto batch = std::exchange(shared->redEvents, {});
        lock.unlock();
        bool fetched = refreshBlock(batch);
        lock.lock();
        // Ids of a failed request stay for the next batch.
        if (!fetched)
            shared->redEvents.insert(batch.begin(), batch.end());
        shared->refreshTimeout = fetched ? timing.refreshTimeout : timing.afterFailure;
    }
}
