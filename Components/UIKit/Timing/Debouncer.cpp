#include "Components/UIKit/Timing/Debouncer.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"

Debouncer::Debouncer(std::chrono::milliseconds delay, std::shared_ptr<DispatchQueue> queue)
    : m_delay(delay), m_queue(std::move(queue))
{
}

void Debouncer::debounce(std::function<void()> action)
{
    if (m_workItem)
        m_workItem->cancel();
    m_workItem = DispatchWorkItem::create(std::move(action));
    m_queue->after(m_delay, m_workItem);
}
