// Labelled serial and concurrent work queues with async, sync, after and barriers: the stand-in for the
// queues every component of the system owns. Each queue runs its work on workers of its own, started on
// demand and let go once idle for a while, so a blocking task never starves another queue; workers run
// on threads all queues share (a new worker takes a waiting thread, or starts one: never a bound).
//
// Lifetime: a queue is shared (std::shared_ptr). Its destructor lets the work already submitted run to
// the end and waits for its workers (but the one it runs on, which ends the queue's work alone), so an
// object that owns a queue can destroy it knowing no task of it is still running.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class DispatchWorkItem;

class DispatchQueue {
public:
    enum class Kind { serial, concurrent };
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    static std::shared_ptr<DispatchQueue> createSerial(std::string label);
    // width: the most tasks that run at once (0 = the number of processors, at least 4).
    static std::shared_ptr<DispatchQueue> createConcurrent(std::string label, unsigned width = 0);
    // The process's main queue: runs only when the program drives it (see MainQueue.h).
    static std::shared_ptr<DispatchQueue> main();
    // A process-wide concurrent queue for work that needs no queue of its own.
    static std::shared_ptr<DispatchQueue> global();

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // Thread-safe: all methods.
    void async(Task task);
    void async(const std::shared_ptr<DispatchWorkItem>& item);
    // Runs the task on the queue and waits for it. Called from a task of this same serial queue the
    // task runs inline (a queue never deadlocks on itself).
    void sync(const Task& task);
    // Runs the task at once on the calling thread as a task of this queue (isCurrent() holds inside, and
    // nothing else of the queue starts meanwhile), when the queue could start it at once with nothing
    // queued before it, as sync does on an idle queue; true then. False, running nothing, on a busy queue
    // and on the main queue. What the task throws is reported as a queued task's would be (see below).
    // Spares the hand-over to a worker for work that async would run next anyway.
    bool runIfIdle(const Task& task);
    // Runs the task on the queue after the delay.
    void after(Clock::duration delay, Task task);
    void after(Clock::duration delay, const std::shared_ptr<DispatchWorkItem>& item);
    // On a concurrent queue: waits for the running tasks, runs alone, then lets others run again.
    // On a serial queue: the same as async / sync.
    void asyncBarrier(Task task);
    void syncBarrier(const Task& task);

    const std::string& label() const;
    Kind kind() const;
    // True when called from a task that this queue runs.
    bool isCurrent() const;
    // The label of the queue running the calling thread's task, or empty.
    static std::string currentLabel();

    // A work item that throws (on any queue, timer or group) is reported here with the label of the queue
    // that ran it, and the queue goes on with its next item. The default handler writes one line to
    // standard error; the logging library replaces it with its logger when it is loaded.
    using UncaughtErrorHandler = std::function<void(const std::string& label, const std::string& what)>;
    static void setUncaughtErrorHandler(UncaughtErrorHandler handler);
    // Reports the error to the handler; never throws.
    static void reportUncaughtError(const std::string& label, std::exception_ptr error) noexcept;

    struct State;  // shared with the worker threads

private:
    explicit DispatchQueue(std::shared_ptr<State> state);
    friend class MainQueue;
    std::shared_ptr<State> m_state;
};

using DispatchQueuePtr = std::shared_ptr<DispatchQueue>;
