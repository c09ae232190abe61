/*
 * Reads and writes the target only under m_mutex, but calls it and notifies observers with the
 * mutex released, so either may call back into load().
 */
#include "Components/Recents/DeferredRecentsProvider.h"

#include "Components/Recents/RecentsOperationErrorCode.h"

DeferredRecentsProvider::DeferredRecentsProvider() : m_notifier(RefreshNotifier::create()) {}

void DeferredRecentsProvider::setTarget(std::shared_ptr<Provider<RecentsEntry>> target)
{
    if (!target)
        return;
    // The block holds the notifier weakly, so a target that outlives this provider neither keeps
    // the notifier alive nor reaches a destroyed one.
    std::weak_ptr<RefreshNotifier> weakNotifier = m_notifier;
    auto token = target->refreshNotifier()->registerBlock([weakNotifier] {
        if (auto notifier = weakNotifier.lock())
            notifier->notify();
    });
    {
        MutexLock lock(m_mutex);
        if (m_target)
            return;
        m_target = std::move(target);
        m_targetToken = std::move(token);
    }
    m_notifier->notify();
}

void DeferredRecentsProvider::load(const ResultsPage& page, Completion completion)
{
    std::shared_ptr<Provider<RecentsEntry>> target;
    {
        MutexLock lock(m_mutex);
        target = m_target;
    }
    if (!target) {
        completion({{}}, makeRecentsError(RecentsOperationErrorCode::applicationNotInitialized));
        return;
    }
    target->load(page, std::move(completion));
}
