/*
 * Keeps callbacks in a map sorted by deadline and runs them one at a time on a single thread,
 * which the first schedule() starts. A second map leads from a token to its deadline so that
 * cancel() can find the entry; both change together under one mutex.
 */
#include "Platform/Dispatch/DispatchTimerService.h"

#include "Platform/Dispatch/DispatchQueue.h"

DispatchTimerService& DispatchTimerService::shared()
{
    // Lives for the whole process; its thread is never joined, so exit never waits on a timer.
    static auto* service = new DispatchTimerService();
    return *service;
}

DispatchTimerService::Token DispatchTimerService::schedule(Clock::time_point deadline, std::function<void()> callback)
{
    Token token;
    {
        MutexLock lock(m_mutex);
        token = m_nextToken++;
        // The token in the key keeps callbacks with equal deadlines apart, in the order they were
        // scheduled.
        m_pending.emplace(std::make_pair(deadline, token), std::move(callback));
        m_deadlines.emplace(token, deadline);
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
    }
    // The new deadline may be earlier than the one run() sleeps towards, so it has to look again.
    m_changed.notify_all();
    return token;
}

bool DispatchTimerService::cancel(Token token)
{
    MutexLock lock(m_mutex);
    auto it = m_deadlines.find(token);
    if (it == m_deadlines.end())
        return false;
    m_pending.erase({it->second, token});
    m_deadlines.erase(it);
    return true;
}

void DispatchTimerService::run()
{
    MutexLock lock(m_mutex);
    for (;;) {
        if (m_pending.empty()) {
            m_changed.wait(lock);
            continue;
        }
        auto first = m_pending.begin();
        if (auto deadline = first->first.first; deadline > Clock::now()) {
            m_changed.wait_until(lock, deadline);  // a copy: the entry may be cancelled meanwhile
            continue;
        }
        auto callback = std::move(first->second);
        m_deadlines.erase(first->first.second);
        m_pending.erase(first);
        // The callback runs unlocked because it may call schedule(), as a repeating timer does;
        // holding the mutex would deadlock.
        lock.unlock();
        try {
            callback();
            callback = nullptr;
        } catch (...) {
            DispatchQueue::reportUncaughtError("com.orvane.timer-service", std::current_exception());
            callback = nullptr;
        }
        lock.lock();
    }
}
