// A mutex and its scoped lock that clang's lock analysis understands, and the annotations that say which
// lock guards what. With g++ the annotations are empty and the types are std::mutex and std::unique_lock.
//
//     Mutex m_mutex;
//     std::vector<Item> m_items GUARDED_BY(m_mutex);
//     void addLocked(Item item) REQUIRES(m_mutex);
//     ...
//     MutexLock lock(m_mutex);   // also what a std::condition_variable_any waits with
//
// The check build (ORVANE_THREAD_SAFETY_ANALYSIS, clang) fails when guarded state is touched without its
// lock or a REQUIRES function is called without it.
#pragma once

#include <mutex>
#include <shared_mutex>

#if defined(__clang__)
#define ORVANE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVANE_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ORVANE_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ORVANE_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ORVANE_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) ORVANE_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) ORVANE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) ORVANE_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) ORVANE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ORVANE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) ORVANE_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) ORVANE_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ORVANE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) ORVANE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define NO_THREAD_SAFETY_ANALYSIS ORVANE_THREAD_ANNOTATION(no_thread_safety_analysis)
// For a mutex that serialises work rather than guarding members: the order it is taken in with the others.
#define ACQUIRED_BEFORE(...) ORVANE_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) ORVANE_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define RETURN_CAPABILITY(x) ORVANE_THREAD_ANNOTATION(lock_returned(x))

// A standard lockable (std::mutex, std::recursive_mutex) with the capability attribute. Use it through
// the two names below.
template <typename Lockable>
class CAPABILITY("mutex") BasicMutex {
public:
    BasicMutex() = default;
    BasicMutex(const BasicMutex&) = delete;
    BasicMutex& operator=(const BasicMutex&) = delete;

    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

private:
    Lockable m_mutex;
};

// Holds a BasicMutex for its scope; unlock() and lock() let a scope drop it around a call out. It is a
// BasicLockable itself, so std::condition_variable_any waits with it (the wait releases and retakes the
// mutex, which the analysis treats as held throughout).
template <typename MutexType>
class SCOPED_CAPABILITY BasicMutexLock {
public:
    explicit BasicMutexLock(MutexType& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~BasicMutexLock() RELEASE()
    {
        if (m_owns)
            m_mutex.unlock();
    }
    BasicMutexLock(const BasicMutexLock&) = delete;
    BasicMutexLock& operator=(const BasicMutexLock&) = delete;

    void lock() ACQUIRE()
    {
        m_mutex.lock();
        m_owns = true;
    }
    void unlock() RELEASE()
    {
        m_owns = false;
        m_mutex.unlock();
    }

private:
    MutexType& m_mutex;
    bool m_owns = true;
};

// std::mutex with the capability attribute. Not recursive.
using Mutex = BasicMutex<std::mutex>;
using MutexLock = BasicMutexLock<Mutex>;

// std::recursive_mutex with the capability attribute, for the classes whose public methods call each other
// under their lock. The analysis looks at one function at a time, so it sees no re-entry; a function that
// took the lock twice itself would be reported.
using RecursiveMutex = BasicMutex<std::recursive_mutex>;
using RecursiveMutexLock = BasicMutexLock<RecursiveMutex>;

// std::shared_mutex with the capability attribute: many readers or one writer. Not recursive.
class CAPABILITY("mutex") SharedMutex {
public:
    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    void lock_shared() ACQUIRE_SHARED() { m_mutex.lock_shared(); }
    void unlock_shared() RELEASE_SHARED() { m_mutex.unlock_shared(); }

private:
    std::shared_mutex m_mutex;
};

// Holds a SharedMutex for writing for its scope.
class SCOPED_CAPABILITY WriterMutexLock {
public:
    explicit WriterMutexLock(SharedMutex& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~WriterMutexLock() RELEASE() { m_mutex.unlock(); }
    WriterMutexLock(const WriterMutexLock&) = delete;
    WriterMutexLock& operator=(const WriterMutexLock&) = delete;

private:
    SharedMutex& m_mutex;
};

// Holds a SharedMutex for reading for its scope.
class SCOPED_CAPABILITY ReaderMutexLock {
public:
    explicit ReaderMutexLock(SharedMutex& mutex) ACQUIRE_SHARED(mutex) : m_mutex(mutex) { m_mutex.lock_shared(); }
    ~ReaderMutexLock() RELEASE() { m_mutex.unlock_shared(); }
    ReaderMutexLock(const ReaderMutexLock&) = delete;
    ReaderMutexLock& operator=(const ReaderMutexLock&) = delete;

private:
    SharedMutex& m_mutex;
};
