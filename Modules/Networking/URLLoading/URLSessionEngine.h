// The thread and libcurl multi handle behind one URL session. Internal to the URL-loading layer.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Modules/Networking/URLLoading/URLSession.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Dispatch/SelfOwnedThread.h"

struct TransferState;

// Thread-safe: enqueue, cancel, invalidate, performOnCallingThread. Everything else runs on the engine's
// own thread, which also calls the delegate and the tasks' completion handlers, except for the tasks run
// by performOnCallingThread: their delegate calls and completion run on that calling thread.
class URLSessionEngine : public std::enable_shared_from_this<URLSessionEngine> {
public:
    URLSessionEngine(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate);
    ~URLSessionEngine();

    void start();
    void enqueue(URLSessionTaskPtr task);
    void cancel(URLSessionTaskPtr task);
    // Runs the task to its end on the calling thread, on an idle easy handle of this engine when there
    // is one (its live connection is reused), and reports it before returning.
    void performOnCallingThread(const URLSessionTaskPtr& task);
    // Every read (a GET or HEAD without body) running or waiting here completes as cancelled (one on a
    // caller's thread within about a second); tasks enqueued later run as usual.
    void cancelReads();
    // cancelReads() of every engine of the process.
    static void cancelReadsInProcess();
    // No new tasks; the thread ends once the running ones finished (joined when the engine is released).
    void invalidate();

    // For tests of the process's end: functions the engines call (set before the engines start; empty for
    // none), and how many engine threads are still at their work (started, not yet through their end).
    struct TestHooks {
        std::function<void()> invalidated;  // on the invalidating thread, after each invalidate()
        std::function<void()> loopEnded;    // on the engine's thread once its loop ended, before it lets the engine go
    };
    static void setTestHooks(TestHooks hooks);
    static int runningThreadsForTesting();

private:
    void run();
    void startTransfer(const URLSessionTaskPtr& task);
    // An easy handle between transfers on callers' threads. optionsKept: it still holds every option
    // of a plain transfer (see TransferState::plain), so the next plain transfer sets only its own.
    struct IdleHandle {
        void* easy = nullptr;
        bool optionsKept = false;
    };

    // The transfer state of a task on the given easy handle (a new one of its own when null), or null
    // when the task could not start (it has been reported then).
    std::unique_ptr<TransferState> makeTransfer(const URLSessionTaskPtr& task, IdleHandle handle);
    void finishTransfer(void* easy, int curlCode);
    // Judges the ended transfer, recycles a borrowed easy handle and reports the task.
    void endTransfer(std::unique_ptr<TransferState> state, int curlCode);
    IdleHandle takeIdleHandle();
    // Keeps the options of a plain transfer's handle; any other handle is reset first.
    void recycleHandle(void* handle, bool plain);
    void completeTask(const URLSessionTaskPtr& task, std::optional<Bytes> body, std::optional<Error> error);

    // Set once in the constructor.
    const URLSessionConfiguration m_configuration;
    const std::shared_ptr<URLSessionDelegate> m_delegate;
    void* m_multi = nullptr;

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::deque<URLSessionTaskPtr> m_pending GUARDED_BY(m_mutex);
    std::vector<URLSessionTaskPtr> m_cancelled GUARDED_BY(m_mutex);
    bool m_invalidated GUARDED_BY(m_mutex) = false;
    // The tasks enqueued or run on a caller's thread and not completed yet, by identifier.
    std::map<std::uint64_t, std::weak_ptr<URLSessionTask>> m_liveTasks GUARDED_BY(m_mutex);
    SelfOwnedThread m_thread GUARDED_BY(m_mutex);  // joined by the engine's release

    // Guarded by m_idleMutex: easy handles between transfers on callers' threads, each keeping its
    // connection alive for the next one.
    Mutex m_idleMutex;
    std::vector<IdleHandle> m_idleHandles GUARDED_BY(m_idleMutex);

    // Engine thread only.
    std::map<void*, std::unique_ptr<TransferState>> m_transfers;
};
