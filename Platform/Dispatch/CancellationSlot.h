// The one running request of a piece of work, which a cancel reaches whether it comes before or after the
// request started: a cancel that comes first is kept and cancels the request as soon as it is attached.
#pragma once

#include <mutex>
#include "Platform/Dispatch/Mutex.h"

// TaskPtr: a shared pointer to something with cancel(). Thread-safe: attach and cancel may come on
// different threads.
template <typename TaskPtr>
class CancellationSlot {
public:
    // Keeps the started request; cancels it at once when a cancel came first.
    void attach(TaskPtr task)
    {
        bool cancelled;
        {
            MutexLock lock(m_mutex);
            m_task = task;
            cancelled = m_cancelled;
        }
        if (cancelled && task)
            task->cancel();
    }
    void cancel()
    {
        cancel([](const TaskPtr& task) { task->cancel(); });
    }
    // As cancel(), an attached request being cancelled by `how` (a cancel of another kind the task has);
    // one attached later is cancelled plainly (it had not started).
    template <typename How>
    void cancel(How how)
    {
        TaskPtr task;
        {
            MutexLock lock(m_mutex);
            m_cancelled = true;
            task = m_task;
        }
        if (task)
            how(task);
    }

private:
    Mutex m_mutex;
    TaskPtr m_task GUARDED_BY(m_mutex);
    bool m_cancelled GUARDED_BY(m_mutex) = false;
};
