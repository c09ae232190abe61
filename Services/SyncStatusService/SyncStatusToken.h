// The handle of one observer of the sync-status notifier: the observer stays registered as long as its
// token lives, or until unregister().
#pragma once

#include <functional>
#include <utility>

// Owner: whoever registered the observer. Not thread-safe (one owner); the cancel callback itself is.
class SyncStatusToken {
public:
    SyncStatusToken(const SyncStatusToken&) = delete;
    SyncStatusToken& operator=(const SyncStatusToken&) = delete;
    ~SyncStatusToken() { unregister(); }

    // Removes the observer; later calls (and the release) do nothing more.
    void unregister()
    {
        if (auto block = std::exchange(m_block, nullptr))
            block();
    }

private:
    friend class SyncStatusNotifier;
    explicit SyncStatusToken(std::function<void()> block) : m_block(std::move(block)) {}

    std::function<void()> m_block;
};
