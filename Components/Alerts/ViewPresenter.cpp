#include "Components/Alerts/ViewPresenter.h"

std::shared_ptr<ViewPresenter> ViewPresenter::makeAlertPresenterWithThrottleTimeInterval(
    std::chrono::steady_clock::duration throttleTimeInterval, std::shared_ptr<AlertDisplay> display)
{
    Parts parts;
    parts.present = [display](const MessageProvider& message) { display->present(message, {}); };
    parts.dismissCurrent = [display] { display->dismissCurrent(); };
    parts.throttleTimeInterval = throttleTimeInterval;
    return make(std::move(parts));
}

std::shared_ptr<ViewPresenter> ViewPresenter::make(Parts parts)
{
    return std::shared_ptr<ViewPresenter>(new ViewPresenter(std::move(parts)));
}

ViewPresenter::ViewPresenter(Parts parts)
    : m_present(std::move(parts.present)),
      m_dismissCurrent(std::move(parts.dismissCurrent)),
      m_queue(parts.queue ? std::move(parts.queue) : DispatchQueue::main()),
      m_clock(parts.clock ? std::move(parts.clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_presentationDelay(parts.presentationDelay)
{
    if (parts.throttleTimeInterval != std::chrono::steady_clock::duration::zero())
        m_policy.emplace(parts.throttleTimeInterval);
}

bool ViewPresenter::show(const MessageProvider& message)
{
    auto now = m_clock();
    {
        MutexLock lock(m_mutex);
        if (m_policy && !m_policy->shouldPresent(now))
            return false;
    }
    std::weak_ptr<ViewPresenter> weakSelf = weak_from_this();
    m_queue->async([weakSelf] {
        if (auto self = weakSelf.lock(); self && self->m_dismissCurrent)
            self->m_dismissCurrent();
    });
    m_queue->after(m_presentationDelay, [weakSelf, message] {
        if (auto self = weakSelf.lock(); self && self->m_present)
            self->m_present(message);
    });
    return true;
}
