// A lock-protected box around one value. Reading copies under the lock, writing replaces under the lock;
// a change that must be atomic as a whole (read, modify, write) goes through mutate().
#pragma once

#include <type_traits>
#include <utility>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. The lock is not recursive: the function given to mutate() must not use the
// same box.
template <typename T>
class Atomic {
public:
    explicit Atomic(T value)
        : m_value(std::move(value))
    {
    }

    T value() const
    {
        MutexLock lock(m_lock);
        return m_value;
    }

    // The old value is destroyed inside the lock.
    void setValue(T value)
    {
        MutexLock lock(m_lock);
        m_value = std::move(value);
    }

    // Runs the function on the stored value under the lock and returns its result.
    template <typename Function>
    std::invoke_result_t<Function, T&> mutate(Function&& function)
    {
        MutexLock lock(m_lock);
        return std::forward<Function>(function)(m_value);
    }

private:
    mutable Mutex m_lock;
    T m_value GUARDED_BY(m_lock);
};
