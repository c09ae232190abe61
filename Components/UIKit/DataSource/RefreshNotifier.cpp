/*
 * Registered blocks live in a map under a fresh UUID key, and the returned token's closure erases
 * that key.
 */
#include "Components/UIKit/DataSource/RefreshNotifier.h"

#include <vector>

#include "Platform/Identifiers/UUIDString.h"

std::unique_ptr<RefreshToken> RefreshNotifier::registerBlock(std::function<void()> block)
{
    auto key = makeUUIDString();
    {
        MutexLock lock(m_mutex);
        m_observers[key] = std::move(block);
    }
    // The token refers to the notifier weakly, so holding a token does not keep the notifier
    // alive.
    std::weak_ptr<RefreshNotifier> weakSelf = weak_from_this();
    return std::make_unique<RefreshToken>([weakSelf, key] {
        if (auto self = weakSelf.lock())
            self->remove(key);
    });
}

void RefreshNotifier::notify()
{
    std::vector<std::function<void()>> blocks;
    {
        MutexLock lock(m_mutex);
        for (const auto& [key, block] : m_observers)
            blocks.push_back(block);
    }
    // A block unregistered after the copy was taken still runs in this round.
    for (const auto& block : blocks)
        block();
}

std::size_t RefreshNotifier::observerCount() const
{
    MutexLock lock(m_mutex);
    return m_observers.size();
}

void RefreshNotifier::remove(const std::string& key)
{
    MutexLock lock(m_mutex);
    m_observers.erase(key);
}
