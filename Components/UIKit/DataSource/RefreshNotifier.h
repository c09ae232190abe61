// How a provider tells whoever shows its data that the data changed: registered blocks, each kept until
// its token is released or unregistered. notify() may come from any thread: the blocks are guarded by a
// lock and a copy of them runs outside it, so a block may register or unregister.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Dispatch/Mutex.h"

class RefreshNotifier;

// Removes its block when unregistered or released; once only; nothing after the notifier is gone.
class RefreshToken {
public:
    explicit RefreshToken(std::function<void()> block) : m_block(std::move(block)) {}
    ~RefreshToken() { unregister(); }
    RefreshToken(const RefreshToken&) = delete;
    RefreshToken& operator=(const RefreshToken&) = delete;
    void unregister()
    {
        std::function<void()> block;
        std::swap(block, m_block);
        if (block)
            block();
    }

private:
    std::function<void()> m_block;
};

// Thread-safe: all methods; blocks run on the thread that calls notify().
class RefreshNotifier : public std::enable_shared_from_this<RefreshNotifier> {
public:
    static std::shared_ptr<RefreshNotifier> create() { return std::shared_ptr<RefreshNotifier>(new RefreshNotifier()); }

    [[nodiscard]] std::unique_ptr<RefreshToken> registerBlock(std::function<void()> block);
    // Calls every block registered now, once each.
    void notify();
    std::size_t observerCount() const;

private:
    RefreshNotifier() = default;
    void remove(const std::string& key);

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::map<std::string, std::function<void()>> m_observers GUARDED_BY(m_mutex);
};
