// Expires a cached object a fixed time after it was stored, optionally restarting the time on every valid
// read. Stamps belong to the objects themselves, not to cache keys: an object stored under two keys shares
// one stamp. Objects are held weakly, so the policy never keeps one alive, and stamps of destroyed objects
// are swept as the table grows.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "Common/Cache/DKCachePolicyProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex, a leaf lock taken inside the cache's own lock).
template <typename T>
class DKCacheTimeBasedExpirationPolicy : public DKCachePolicyProtocol<T> {
public:
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    // The time source; tests pass a manual clock.
    using Now = std::function<Clock::time_point()>;
    enum class ResetOnAccess { no, yes };

    DKCacheTimeBasedExpirationPolicy(Seconds expireTime, ResetOnAccess resetOnAccess, Now now = {})
        : m_now(now ? std::move(now) : Now([] { return Clock::now(); })),
          m_expireTime(expireTime),
          m_resetOnAccess(resetOnAccess == ResetOnAccess::yes)
    {
    }
    static std::shared_ptr<DKCacheTimeBasedExpirationPolicy> policyWithExpireTime(Seconds expireTime,
                                                                                  ResetOnAccess resetOnAccess,
                                                                                  Now now = {})
    {
        return std::make_shared<DKCacheTimeBasedExpirationPolicy>(expireTime, resetOnAccess, std::move(now));
    }

    void setExpireTime(Seconds expireTime)
    {
        MutexLock lock(m_mutex);
        m_expireTime = expireTime;
    }
    void setResetOnAccess(bool resetOnAccess)
    {
        MutexLock lock(m_mutex);
        m_resetOnAccess = resetOnAccess;
    }
    Seconds expireTime() const
    {
        MutexLock lock(m_mutex);
        return m_expireTime;
    }
    bool resetOnAccess() const
    {
        MutexLock lock(m_mutex);
        return m_resetOnAccess;
    }

    // Valid for strictly less than expireTime after the last stamp; an expired stamp stays.
    bool validateObject(const std::shared_ptr<T>& object, std::string_view) override
    {
        if (!object)
            return false;
        const auto now = m_now();
        MutexLock lock(m_mutex);
        auto position = m_expirations.find(object);
        if (position == m_expirations.end())
            return false;
        if (now - position->second >= m_expireTime)
            return false;
        if (m_resetOnAccess)
            position->second = now;
        return true;
    }
    // Stamps the object with the current time; always allows the store.
    bool canStoreObject(const std::shared_ptr<T>& object, std::string_view) override
    {
        if (!object)
            return true;
        const auto now = m_now();
        MutexLock lock(m_mutex);
        m_expirations.insert_or_assign(std::weak_ptr<T>(object), now);
        if (m_expirations.size() >= m_sweepAt)
            sweepLocked();
        return true;
    }

    // Stamps held, including those of destroyed objects not swept yet.
    std::size_t stampCount() const
    {
        MutexLock lock(m_mutex);
        return m_expirations.size();
    }

private:
    static constexpr std::size_t kMinimumSweepSize = 64;

    // Drops stamps of destroyed objects; the next sweep waits until the table has doubled again, so the
    // cost per store stays constant.
    void sweepLocked() REQUIRES(m_mutex)
    {
        std::erase_if(m_expirations, [](const auto& entry) { return entry.first.expired(); });
        m_sweepAt = std::max(kMinimumSweepSize, m_expirations.size() * 2);
    }

    // Set once in the constructor.
    const Now m_now;
    mutable Mutex m_mutex;
    Seconds m_expireTime GUARDED_BY(m_mutex);
    bool m_resetOnAccess GUARDED_BY(m_mutex);
    std::map<std::weak_ptr<T>, Clock::time_point, std::owner_less<std::weak_ptr<T>>> m_expirations GUARDED_BY(m_mutex);
    std::size_t m_sweepAt GUARDED_BY(m_mutex) = kMinimumSweepSize;
};
