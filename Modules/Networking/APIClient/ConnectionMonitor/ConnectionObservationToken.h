// The handle of one observation of the connection monitor: the observation lasts until the token is
// unregistered or destroyed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include "Platform/Dispatch/Mutex.h"

// Owned by the observer (held through std::shared_ptr). Thread-safe: the cancel block runs at most once.
class ConnectionObservationToken {
public:
    explicit ConnectionObservationToken(std::function<void()> block) : m_block(std::move(block)) {}
    ~ConnectionObservationToken() { unregister(); }
    ConnectionObservationToken(const ConnectionObservationToken&) = delete;
    ConnectionObservationToken& operator=(const ConnectionObservationToken&) = delete;

    // Ends the observation; later calls do nothing.
    void unregister()
    {
        std::function<void()> block;
        {
            MutexLock lock(m_mutex);
            block = std::move(m_block);
            m_block = nullptr;
        }
        if (block)
            block();
    }

private:
    Mutex m_mutex;
    std::function<void()> m_block GUARDED_BY(m_mutex);
};

using ConnectionObservationTokenPtr = std::shared_ptr<ConnectionObservationToken>;
using OVConnectionObservationToken = ConnectionObservationToken;
