#include "Services/SyncStatusService/SyncStatusNotifier.h"

#include <vector>

#include "Platform/Identifiers/UUIDString.h"

std::shared_ptr<SyncStatusNotifier> SyncStatusNotifier::create()
{
    return std::shared_ptr<SyncStatusNotifier>(new SyncStatusNotifier());
}

// Nothing uploads, no error, no skips, connected, sync enabled, not syncing: up to date.
SyncStatusNotifier::SyncStatusNotifier() : m_status(0, 0, SyncError::none, 0, 0, true, false, false, false) {}

std::unique_ptr<SyncStatusToken> SyncStatusNotifier::registerWithBlock(Observer observer)
{
    auto key = makeUUIDString();
    OVSyncStatusInfo current = [&] {
        MutexLock lock(m_mutex);
        m_observers[key] = observer;
        return m_status;
    }();
    if (observer)
        observer(current);
    std::weak_ptr<SyncStatusNotifier> weakSelf = weak_from_this();
    return std::unique_ptr<SyncStatusToken>(new SyncStatusToken([weakSelf, key] {
        if (auto self = weakSelf.lock())
            self->unregister(key);
    }));
}

void SyncStatusNotifier::unregister(const std::string& key)
{
    MutexLock lock(m_mutex);
    m_observers.erase(key);
}

void SyncStatusNotifier::notifyWithStatus(const OVSyncStatusInfo& status)
{
    std::vector<Observer> observers;
    {
        MutexLock lock(m_mutex);
        if (status == m_status)
            return;
        m_status = status;
        for (const auto& [key, observer] : m_observers)
            observers.push_back(observer);
    }
    for (const auto& observer : observers)
        if (observer)
            observer(status);
}

OVSyncStatusInfo SyncStatusNotifier::status() const
{
    MutexLock lock(m_mutex);
    return m_status;
}

void SyncStatusNotifier::setStatus(const OVSyncStatusInfo& status)
{
    MutexLock lock(m_mutex);
    m_status = status;
}
