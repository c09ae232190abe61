/*
 * Turns deadlines of the shared timer service into handler runs on the timer's queue. resume() or
 * reschedule() registers a deadline; when it passes, fire() runs on the service's thread,
 * registers the next one if the timer repeats, and hands the handler to the queue. The callbacks
 * hold the state weakly, so a pending deadline doesn't keep a dropped timer's state alive. One
 * mutex guards the schedule and the mark of a running handler that cancel() waits on.
 */
#include "Platform/Dispatch/DispatchTimer.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Platform/Dispatch/DispatchTimerService.h"
#include "Platform/Dispatch/Mutex.h"

struct DispatchTimer::State : std::enable_shared_from_this<DispatchTimer::State> {
    // Set once at creation.
    std::weak_ptr<DispatchQueue> queue;
    Repeat repeat = Repeat::repeating;
    std::function<void()> handler;

    Mutex mutex;
    Clock::duration interval GUARDED_BY(mutex){};
    bool resumed GUARDED_BY(mutex) = false;
    bool cancelled GUARDED_BY(mutex) = false;
    // 0 means that no deadline is registered; the service's tokens start at 1.
    DispatchTimerService::Token token GUARDED_BY(mutex) = 0;
    std::uint64_t generation GUARDED_BY(mutex) = 0;  // bumped on every (re)schedule so stale firings are ignored
    std::thread::id handlerThread GUARDED_BY(mutex);  // set while the handler runs
    std::condition_variable_any handlerDone;

    void scheduleLocked(Clock::duration delay) REQUIRES(mutex)
    {
        if (token != 0)
            DispatchTimerService::shared().cancel(token);
        // The service can't take back a callback it has already picked up, which may be waiting
        // for this mutex. The new number makes it harmless: after a reschedule from 1 to 2 it
        // arrives with 1 and fire() drops it.
        auto expected = ++generation;
        std::weak_ptr<State> weak = shared_from_this();
        token = DispatchTimerService::shared().schedule(Clock::now() + delay, [weak, expected] {
            if (auto self = weak.lock())
                self->fire(expected);
        });
    }

    void fire(std::uint64_t expected)
    {
        DispatchQueuePtr target;
        {
            MutexLock lock(mutex);
            if (cancelled || expected != generation)
                return;
            token = 0;
            // With the queue gone the timer ends here, as nothing is scheduled again.
            target = queue.lock();
            if (!target)
                return;
            // The next deadline counts from now, not from the last one, so delays add up: at 100
            // ms, a first firing 5 ms late puts the second at 205 ms.
            if (repeat == Repeat::repeating)
                scheduleLocked(interval);
        }
        std::weak_ptr<State> weak = shared_from_this();
        target->async([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            {
                // cancel() may have come while this task was queued. Checking the flag and setting
                // the thread under one lock means cancel() either stops the run here or sees it
                // and waits.
                MutexLock lock(self->mutex);
                if (self->cancelled)
                    return;
                self->handlerThread = std::this_thread::get_id();
            }
            // Marks the handler finished even when it throws (the queue reports the error).
            struct Finished {
                State* state;
                ~Finished()
                {
                    {
                        MutexLock lock(state->mutex);
                        state->handlerThread = std::thread::id();
                    }
                    state->handlerDone.notify_all();
                }
            } finished{self.get()};
            self->handler();
        });
    }
};

std::shared_ptr<DispatchTimer> DispatchTimer::create(DispatchQueuePtr queue, Clock::duration interval, Repeat repeat,
                                                     std::function<void()> handler)
{
    auto state = std::make_shared<State>();
    state->queue = queue;
    {
        MutexLock lock(state->mutex);
        state->interval = interval;
    }
    state->repeat = repeat;
    state->handler = std::move(handler);
    return std::shared_ptr<DispatchTimer>(new DispatchTimer(std::move(state)));
}

DispatchTimer::DispatchTimer(std::shared_ptr<State> state) : m_state(std::move(state)) {}

DispatchTimer::~DispatchTimer() { cancel(); }

void DispatchTimer::resume()
{
    MutexLock lock(m_state->mutex);
    // A second resume() leaves the pending deadline where it is.
    if (m_state->resumed || m_state->cancelled)
        return;
    m_state->resumed = true;
    m_state->scheduleLocked(m_state->interval);
}

void DispatchTimer::cancel()
{
    MutexLock lock(m_state->mutex);
    m_state->cancelled = true;
    if (m_state->token != 0) {
        DispatchTimerService::shared().cancel(m_state->token);
        m_state->token = 0;
    }
    // A handler running now finishes before cancel returns (unless it is the caller), so whatever the
    // handler uses may be destroyed right after.
    m_state->handlerDone.wait(lock, [&]() REQUIRES(m_state->mutex) {
        // The second test lets a handler cancel its own timer without waiting for itself.
        return m_state->handlerThread == std::thread::id() || m_state->handlerThread == std::this_thread::get_id();
    });
}

bool DispatchTimer::isCancelled() const
{
    MutexLock lock(m_state->mutex);
    return m_state->cancelled;
}

void DispatchTimer::reschedule(Clock::duration interval)
{
    MutexLock lock(m_state->mutex);
    if (m_state->cancelled)
        return;
    m_state->interval = interval;
    // Also starts a timer that was never resumed; a later resume() then does nothing.
    m_state->resumed = true;
    m_state->scheduleLocked(interval);
}
