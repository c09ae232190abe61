#include "Platform/Dispatch/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <cassert>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Platform/Dispatch/DispatchTimerService.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/Mutex.h"

using namespace std::chrono_literals;

namespace {
constexpr auto kIdleThreadLifetime = 5s;  // a worker, or a thread without one, idle this long ends
thread_local DispatchQueue::State* tlsCurrentQueue = nullptr;
thread_local bool tlsIsMainThread = false;  // this thread is running the main queue's tasks
thread_local const DispatchQueue::State* tlsServedQueue = nullptr;  // the queue whose worker this thread is

// The wake-up of one waiting thread: released by one other thread, taken by the thread that waits. A
// release while nobody sleeps costs no system call, and the waiter sleeps at once (the library's
// semaphores first spin and yield the processor, which a queue's worker idle between two tasks of a
// busy program paid for every task).
class WakeSignal {
public:
    void release()
    {
        if (m_state.exchange(kReleased, std::memory_order_release) == kSleeping)
            futex(FUTEX_WAKE_PRIVATE, 1, nullptr);
    }
    // Takes the release, waiting at most `timeout`; false when none came within it.
    bool tryAcquireFor(std::chrono::nanoseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::uint32_t seen = kReleased;
            if (m_state.compare_exchange_strong(seen, kEmpty, std::memory_order_acquire))
                return true;
            if (seen == kEmpty && !m_state.compare_exchange_strong(seen, kSleeping, std::memory_order_relaxed))
                continue;  // released meanwhile
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left > std::chrono::nanoseconds::zero()) {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
                timespec wait{static_cast<time_t>(seconds.count()),
                              static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count())};
                futex(FUTEX_WAIT_PRIVATE, kSleeping, &wait);  // returns early when released (or interrupted)
                continue;
            }
            seen = kSleeping;
            if (m_state.compare_exchange_strong(seen, kEmpty, std::memory_order_relaxed))
                return false;
        }
    }
    void acquire()
    {
        while (!tryAcquireFor(std::chrono::hours(1))) {
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0, kReleased = 1, kSleeping = 2;
    long futex(int operation, std::uint32_t value, const timespec* timeout)
    {
        return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_state), operation, value, timeout, nullptr, 0);
    }
    std::atomic<std::uint32_t> m_state{kEmpty};
};
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

// The threads every queue's workers run on. A queue that needs a worker takes a thread that waits here,
// or starts a new one when none waits (so there is no bound: a task that waits for another task still
// gets its thread, as with a thread of its own); a worker that its queue let go waits here for another
// queue's work for a while before its thread ends. Queues made and released for each piece of work (a
// request's progress, an upload's steps) so reuse a few threads instead of starting one each.
class WorkerThreads {
public:
    // Never destroyed: threads may wait here while the program ends.
    static WorkerThreads& shared()
    {
        static auto* threads = new WorkerThreads;
        return *threads;
    }

    // Runs `work` on a waiting thread, else on a new one.
    void run(std::function<void()> work)
    {
        Waiting* handed = nullptr;
        {
            MutexLock lock(m_mutex);
            if (!m_waiting.empty()) {
                handed = m_waiting.back();  // the last to wait: the others may end
                m_waiting.pop_back();
                handed->work = std::move(work);
            }
        }
        if (handed) {
            // After the lock: the thread woken takes it at once without waiting for this one. Its record
            // lives on, since a thread handed work never ends before it took the wake-up.
            handed->wake.release();
            return;
        }
        std::thread([this, work = std::move(work)]() mutable { serve(std::move(work)); }).detach();
    }

private:
    // One thread's record, owned here for the thread's whole life: the leak check at the program's exit
    // reaches it (and the condition's own allocation) whatever the thread does then.
    struct Waiting {
        WakeSignal wake;  // released once for each time the thread is handed work
        std::function<void()> work;  // guarded by m_mutex; set when the thread is handed work
    };

    void serve(std::function<void()> work)
    {
        std::list<Waiting>::iterator record;
        {
            MutexLock lock(m_mutex);
            record = m_records.emplace(m_records.end());
        }
        Waiting* waiting = &*record;
        for (;;) {
            work();
            work = nullptr;  // its captures go before the thread waits
            {
                MutexLock lock(m_mutex);
                m_waiting.push_back(waiting);
            }
            bool woken = waiting->wake.tryAcquireFor(kIdleThreadLifetime);
            MutexLock lock(m_mutex);
            if (!woken && waiting->work == nullptr) {
                std::erase(m_waiting, waiting);  // not handed work, so still listed
                m_records.erase(record);
                return;
            }
            work = std::move(waiting->work);
            waiting->work = nullptr;
            if (!woken) {
                // Handed work just as the wait ended: its wake-up is on its way and is taken here, so
                // that the next wait does not return at once.
                lock.unlock();
                waiting->wake.acquire();
            }
        }
    }

    Mutex m_mutex;
    std::list<Waiting> m_records GUARDED_BY(m_mutex);  // one per thread
    std::vector<Waiting*> m_waiting GUARDED_BY(m_mutex);  // of the threads that wait for work
};
}

struct DispatchQueue::State : std::enable_shared_from_this<DispatchQueue::State> {
    struct Entry {
        Task task;
        bool barrier = false;
    };
    // One idle worker thread, waiting to be handed work. Each has its own wake-up, so a wake-up goes to
    // exactly the thread that was chosen for the work and is never taken by another waiter. It is woken
    // once the queue's lock is left (releaseWakes), so that it takes the lock without waiting for the
    // thread that woke it (which holds the record until then).
    struct IdleWorker {
        WakeSignal wake;
        bool woken = false;  // guarded by State::mutex
    };
    using Wakes = std::vector<std::shared_ptr<IdleWorker>>;

    // Set once at creation.
    std::string label;
    Kind kind = Kind::serial;
    unsigned width = 1;
    bool isMain = false;

    Mutex mutex;
    std::condition_variable_any changed;  // main queue only: the threads that drain it wait here
    std::deque<Entry> entries GUARDED_BY(mutex);
    unsigned running GUARDED_BY(mutex) = 0;
    bool barrierRunning GUARDED_BY(mutex) = false;
    unsigned liveThreads GUARDED_BY(mutex) = 0;
    // Workers waiting for work, the last one to go idle at the back (it is woken first, so a worker that
    // is rarely needed stays idle and ends).
    std::vector<std::shared_ptr<IdleWorker>> idleWorkers GUARDED_BY(mutex);
    // Idle workers chosen for work and not woken yet: the thread that chose them wakes them (releaseWakes)
    // once it left the lock.
    Wakes chosenWorkers GUARDED_BY(mutex);
    // Workers woken for work, or just started, that have not yet come back for it: each will take one
    // entry that may start, so they are counted before more are woken.
    unsigned startingWorkers GUARDED_BY(mutex) = 0;
    bool closing GUARDED_BY(mutex) = false;
    std::condition_variable_any workersLeft;  // liveThreads went down (the queue's destructor waits on it)
    std::function<void()> wakeup;  // main queue only

    bool canRunFrontLocked() const REQUIRES(mutex)
    {
        if (entries.empty() || barrierRunning)
            return false;
        return entries.front().barrier ? running == 0 : running < width;
    }

    // How many of the queued entries may start now: the front ones up to the free width, a barrier only
    // alone.
    size_t startableLocked() const REQUIRES(mutex)
    {
        if (barrierRunning || running >= width)
            return 0;
        size_t count = 0;
        const size_t room = width - running;
        for (const auto& entry : entries) {
            if (entry.barrier) {
                if (count == 0 && running == 0)
                    count = 1;
                break;
            }
            if (count == room)
                break;
            ++count;
        }
        return count;
    }

    void wakeIdleWorkerLocked() REQUIRES(mutex)
    {
        auto worker = std::move(idleWorkers.back());
        idleWorkers.pop_back();
        worker->woken = true;
        ++startingWorkers;
        chosenWorkers.push_back(std::move(worker));
    }
    // The workers chosen so far, to be woken by releaseWakes once the lock is left.
    Wakes takeWakesLocked() REQUIRES(mutex)
    {
        Wakes wakes;
        wakes.swap(chosenWorkers);
        return wakes;
    }
    static void releaseWakes(const Wakes& wakes)
    {
        for (const auto& worker : wakes)
            worker->wake.release();
    }

    // Sees that every entry that may start now has a thread of its own coming for it: a woken idle
    // worker, else a new thread while the queue has room. Threads that are running a task are not
    // counted: the task may be waiting for the very entry.
    void provideWorkersLocked() REQUIRES(mutex)
    {
        if (closing && entries.empty()) {
            while (!idleWorkers.empty())
                wakeIdleWorkerLocked();  // to end
            return;
        }
        size_t needed = startableLocked();
        if (needed <= startingWorkers)
            return;
        needed -= startingWorkers;
        while (needed > 0 && !idleWorkers.empty()) {
            wakeIdleWorkerLocked();
            --needed;
        }
        while (needed > 0 && liveThreads < width && !closing) {
            ++liveThreads;
            ++startingWorkers;
            WorkerThreads::shared().run([self = shared_from_this()] { self->workerLoop(); });
            --needed;
        }
    }

    void enqueue(Entry entry)
    {
        std::function<void()> wake;
        Wakes workers;
        // Once the lock is left, a worker may already run the entry, and the entry may release the last
        // owner of this queue: only locals are touched then (the main queue is never destroyed).
        const bool mainQueue = isMain;
        {
            MutexLock lock(mutex);
            if (closing && !mainQueue && liveThreads == 0)
                return;  // the queue is gone; late timers are dropped
            entries.push_back(std::move(entry));
            if (mainQueue) {
                wake = wakeup;
            } else {
                provideWorkersLocked();
                workers = takeWakesLocked();
            }
        }
        releaseWakes(workers);
        if (mainQueue)
            changed.notify_all();
        if (wake)
            wake();
    }

    // Marks one running task of the queue as ended and lets what it held back start. A worker that
    // ended it looks for the next entry itself (and provides for the ones behind it).
    void finishRunningLocked(bool barrier, bool byWorker) REQUIRES(mutex)
    {
        --running;
        if (barrier)
            barrierRunning = false;
        if (!isMain && !byWorker)
            provideWorkersLocked();
    }

    // sync() on an idle queue runs the task on the caller's thread, as if the queue ran it: nothing else
    // of the queue runs meanwhile and isCurrent() holds inside. False when the queue is busy.
    bool tryRunInline(const Task& task)
    {
        {
            MutexLock lock(mutex);
            if (isMain || !entries.empty() || barrierRunning || running >= width)
                return false;
            ++running;
        }
        struct Finish {
            State* state;
            DispatchQueue::State* previous;
            ~Finish()
            {
                tlsCurrentQueue = previous;
                Wakes workers;
                {
                    MutexLock lock(state->mutex);
                    state->finishRunningLocked(false, false);
                    workers = state->takeWakesLocked();
                }
                releaseWakes(workers);
            }
        } finish{this, tlsCurrentQueue};
        tlsCurrentQueue = this;
        task();
        return true;
    }

    // Runs one entry if one may run now; used by the main queue's drain.
    bool runOneIfReady()
    {
        Entry entry;
        {
            MutexLock lock(mutex);
            if (!canRunFrontLocked())
                return false;
            entry = std::move(entries.front());
            entries.pop_front();
            ++running;
        }
        runTask(entry);
        {
            MutexLock lock(mutex);
            finishRunningLocked(entry.barrier, false);
        }
        changed.notify_all();
        return true;
    }

    // Runs the entry's task as this queue's; the caller marks it ended.
    void runTask(Entry& entry)
    {
        auto* previous = tlsCurrentQueue;
        tlsCurrentQueue = this;
        try {
            entry.task();
        } catch (...) {
            DispatchQueue::reportUncaughtError(label, std::current_exception());
        }
        try {
            entry.task = nullptr;  // destroy captures on this thread, before the queue is marked free
        } catch (...) {
            DispatchQueue::reportUncaughtError(label, std::current_exception());
        }
        tlsCurrentQueue = previous;
    }

    // Serves the queue until it has had nothing to do for a while, or it closes with nothing left.
    void workerLoop()
    {
        auto idle = std::make_shared<IdleWorker>();
        tlsServedQueue = this;
        MutexLock lock(mutex);
        --startingWorkers;  // started: counted as coming for work until now
        for (;;) {
            if (canRunFrontLocked()) {
                Entry entry = std::move(entries.front());
                entries.pop_front();
                ++running;
                if (entry.barrier)
                    barrierRunning = true;
                provideWorkersLocked();  // the entries behind this one may need threads too
                Wakes workers = takeWakesLocked();
                lock.unlock();
                releaseWakes(workers);
                runTask(entry);
                lock.lock();
                finishRunningLocked(entry.barrier, true);
                continue;
            }
            if (closing && entries.empty())
                break;
            idle->woken = false;
            idleWorkers.push_back(idle);
            lock.unlock();
            bool woken = idle->wake.tryAcquireFor(kIdleThreadLifetime);
            lock.lock();
            if (!woken && idle->woken) {
                // Chosen just as the wait ended: its wake-up is on its way and is taken here, so that the
                // next wait does not return at once.
                lock.unlock();
                idle->wake.acquire();
                lock.lock();
                woken = true;
            }
            if (woken) {
                --startingWorkers;
                continue;
            }
            std::erase(idleWorkers, idle);  // not woken, so still listed
            if (!entries.empty())
                continue;  // work is queued that cannot start yet; stay for it
            break;
        }
        --liveThreads;
        tlsServedQueue = nullptr;
        workersLeft.notify_all();
    }
};

DispatchQueue::DispatchQueue(std::shared_ptr<State> state) : m_state(std::move(state)) {}

DispatchQueuePtr DispatchQueue::createSerial(std::string label)
{
    auto state = std::make_shared<State>();
    state->label = std::move(label);
    return DispatchQueuePtr(new DispatchQueue(std::move(state)));
}

DispatchQueuePtr DispatchQueue::createConcurrent(std::string label, unsigned width)
{
    auto state = std::make_shared<State>();
    state->label = std::move(label);
    state->kind = Kind::concurrent;
    state->width = width != 0 ? width : std::max(4u, std::thread::hardware_concurrency());
    return DispatchQueuePtr(new DispatchQueue(std::move(state)));
}

DispatchQueuePtr DispatchQueue::main()
{
    // Reachable for the whole life of the process; never destroyed, so exit never waits on it.
    static auto* queue = [] {
        auto state = std::make_shared<State>();
        state->label = "com.apple.main-thread";
        state->isMain = true;
        return new DispatchQueuePtr(new DispatchQueue(std::move(state)));
    }();
    return *queue;
}

DispatchQueuePtr DispatchQueue::global()
{
    static auto* queue = new DispatchQueuePtr(createConcurrent("com.orvane.global"));
    return *queue;
}

DispatchQueue::~DispatchQueue()
{
    {
        MutexLock lock(m_state->mutex);
        m_state->closing = true;
        if (!m_state->isMain) {
            m_state->provideWorkersLocked();  // idle workers end now, or take what is still queued
            State::releaseWakes(m_state->takeWakesLocked());  // before the wait below, which they end
        }
        // Released from its own task, the worker that runs it finishes the queue's work alone; every
        // other worker is waited for, so that no task of the queue runs once this returns.
        const unsigned own = tlsServedQueue == m_state.get() ? 1 : 0;
        m_state->workersLeft.wait(lock, [&]() REQUIRES(m_state->mutex) { return m_state->liveThreads <= own; });
    }
    m_state->changed.notify_all();
}

void DispatchQueue::async(Task task)
{
    m_state->enqueue({std::move(task), false});
}

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item)
{
    m_state->enqueue({[item] { item->perform(); }, false});
}

void DispatchQueue::sync(const Task& task)
{
    if (isCurrent() && m_state->kind == Kind::serial) {
        task();
        return;
    }
    if (m_state->isMain && tlsIsMainThread) {
        // Running the main queue's tasks on this thread already: a nested sync runs inline.
        task();
        return;
    }
    if (m_state->tryRunInline(task))
        return;
    std::promise<void> done;
    auto finished = done.get_future();
    m_state->enqueue({[&] {
                          try {
                              task();
                              done.set_value();
                          } catch (...) {
                              done.set_exception(std::current_exception());  // the caller gets it
                          }
                      },
                      false});
    finished.get();
}

bool DispatchQueue::runIfIdle(const Task& task)
{
    return m_state->tryRunInline([&] {
        try {
            task();
        } catch (...) {
            DispatchQueue::reportUncaughtError(m_state->label, std::current_exception());
        }
    });
}

void DispatchQueue::after(Clock::duration delay, Task task)
{
    std::weak_ptr<State> weak = m_state;
    DispatchTimerService::shared().schedule(Clock::now() + delay, [weak, task = std::move(task)]() mutable {
        if (auto state = weak.lock())
            state->enqueue({std::move(task), false});
    });
}

void DispatchQueue::after(Clock::duration delay, const std::shared_ptr<DispatchWorkItem>& item)
{
    after(delay, [item] { item->perform(); });
}

void DispatchQueue::asyncBarrier(Task task)
{
    m_state->enqueue({std::move(task), m_state->kind == Kind::concurrent});
}

void DispatchQueue::syncBarrier(const Task& task)
{
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    m_state->enqueue({[&] {
                          try {
                              task();
                              done.set_value();
                          } catch (...) {
                              done.set_exception(std::current_exception());  // the caller gets it
                          }
                      },
                      m_state->kind == Kind::concurrent});
    finished.get();
}

const std::string& DispatchQueue::label() const { return m_state->label; }

DispatchQueue::Kind DispatchQueue::kind() const { return m_state->kind; }

bool DispatchQueue::isCurrent() const { return tlsCurrentQueue == m_state.get(); }

std::string DispatchQueue::currentLabel() { return tlsCurrentQueue ? tlsCurrentQueue->label : std::string(); }

namespace {
Mutex gUncaughtErrorMutex;
DispatchQueue::UncaughtErrorHandler& uncaughtErrorHandler() REQUIRES(gUncaughtErrorMutex)
{
    static auto* handler = new DispatchQueue::UncaughtErrorHandler();  // guarded by gUncaughtErrorMutex
    return *handler;
}
}

void DispatchQueue::setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    MutexLock lock(gUncaughtErrorMutex);
    uncaughtErrorHandler() = std::move(handler);
}

void DispatchQueue::reportUncaughtError(const std::string& label, std::exception_ptr error) noexcept
{
    try {
        std::string what = "unknown error";
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
        }
        UncaughtErrorHandler handler;
        {
            MutexLock lock(gUncaughtErrorMutex);
            handler = uncaughtErrorHandler();
        }
        if (handler)
            handler(label, what);
        else
            std::fprintf(stderr, "A work item on queue \"%s\" threw: %s\n", label.c_str(), what.c_str());
    } catch (...) {
        std::fprintf(stderr, "A work item on queue \"%s\" threw\n", label.c_str());
    }
}

// ---- main queue -------------------------------------------------------------------------------

namespace {
Mutex gMainRunMutex;
bool gMainStopRequested GUARDED_BY(gMainRunMutex) = false;
}

int MainQueue::drain()
{
    auto state = DispatchQueue::main()->m_state;
    bool wasMain = tlsIsMainThread;
    tlsIsMainThread = true;
    int count = 0;
    while (state->runOneIfReady())
        ++count;
    tlsIsMainThread = wasMain;
    return count;
}

bool MainQueue::runUntil(const std::function<bool()>& predicate, std::chrono::steady_clock::duration timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto state = DispatchQueue::main()->m_state;
    for (;;) {
        drain();
        if (predicate())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return predicate();
        MutexLock lock(state->mutex);
        state->changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + 10ms),
                                  [&]() REQUIRES(state->mutex) { return !state->entries.empty(); });
    }
}

void MainQueue::run()
{
    auto state = DispatchQueue::main()->m_state;
    {
        MutexLock lock(gMainRunMutex);
        gMainStopRequested = false;
    }
    for (;;) {
        drain();
        MutexLock lock(state->mutex);
        state->changed.wait_for(lock, 50ms, [&]() REQUIRES(state->mutex) { return !state->entries.empty(); });
        lock.unlock();
        MutexLock runLock(gMainRunMutex);
        if (gMainStopRequested)
            break;
    }
    drain();
}

void MainQueue::stop()
{
    {
        MutexLock lock(gMainRunMutex);
        gMainStopRequested = true;
    }
    DispatchQueue::main()->m_state->changed.notify_all();
}

void MainQueue::abandonCurrentTask()
{
    auto state = DispatchQueue::main()->m_state;
    if (tlsCurrentQueue != state.get())
        return;
    MutexLock lock(state->mutex);
    if (state->running > 0)
        state->finishRunningLocked(state->barrierRunning, false);
}

void MainQueue::setWakeupHandler(std::function<void()> handler)
{
    auto state = DispatchQueue::main()->m_state;
    MutexLock lock(state->mutex);
    state->wakeup = std::move(handler);
}

bool MainQueue::isMainThread() { return tlsIsMainThread; }
