/*
 * Posts a list of notifications one by one through a scheduler: start and didReceiveResponse both
 * go through requestNext, which schedules one delayed block, and that block posts the next
 * notification and advances the shared index. The object has to be owned by a shared_ptr, which
 * create ensures, because the block holds only a weak reference to it.
 */
#include "App/TestHarness/DKLocalizedNotificationsCoordinator.h"

std::shared_ptr<DKLocalizedNotificationsCoordinator> DKLocalizedNotificationsCoordinator::create(
    std::vector<UserNotification> notifications, Post post, Scheduler scheduler)
{
    return std::shared_ptr<DKLocalizedNotificationsCoordinator>(
        new DKLocalizedNotificationsCoordinator(std::move(notifications), std::move(post), std::move(scheduler)));
}

DKLocalizedNotificationsCoordinator::DKLocalizedNotificationsCoordinator(std::vector<UserNotification> notifications, Post post,
                                                                         Scheduler scheduler)
    : m_notifications(std::move(notifications)), m_post(std::move(post)), m_scheduler(std::move(scheduler))
{
}

void DKLocalizedNotificationsCoordinator::start()
{
    m_next = 0;
    ++m_generation;
    requestNext();
}

void DKLocalizedNotificationsCoordinator::didReceiveResponse() { requestNext(); }

void DKLocalizedNotificationsCoordinator::requestNext()
{
    if (m_next >= m_notifications.size())
        return;
    std::weak_ptr<DKLocalizedNotificationsCoordinator> weakSelf = weak_from_this();
    m_scheduler(kDelay, [weakSelf, generation = m_generation] {
        auto self = weakSelf.lock();
        // The index advances only in this block, so the end is checked again here: with one
        // notification left, a second pending block finds nothing to post.
        if (!self || generation != self->m_generation || self->m_next >= self->m_notifications.size())
            return;
        const auto& notification = self->m_notifications[self->m_next++];
        if (self->m_post)
            self->m_post(notification);
    });
}
