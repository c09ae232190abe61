#include "Components/UIKit/Timing/Throttler.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"

std::shared_ptr<Throttler> Throttler::create(std::chrono::milliseconds delay, std::shared_ptr<DispatchQueue> queue)
{
    return std::shared_ptr<Throttler>(new Throttler(delay, std::move(queue)));
}

Throttler::Throttler(std::chrono::milliseconds delay, std::shared_ptr<DispatchQueue> queue)
    : m_delay(delay), m_queue(std::move(queue))
{
}

void Throttler::throttle(std::function<void()> action)
{
    if (m_workItem)
        m_workItem->cancel();
    std::weak_ptr<Throttler> weakSelf = weak_from_this();
    m_workItem = DispatchWorkItem::create([weakSelf, action = std::move(action)] {
        if (auto self = weakSelf.lock())
            self->m_lastRun = std::chrono::steady_clock::now().time_since_epoch().count();
        action();
    });
    auto now = std::chrono::steady_clock::now();
    auto lastRun = m_lastRun.load();
    bool quiet = lastRun == 0 ||
                 std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastRun)) < now - m_delay;
    if (quiet)
        m_queue->async(m_workItem);
    else
        m_queue->after(m_delay, m_workItem);
}
