// Drives the process's main queue (DispatchQueue::main()). A program without another loop calls
// run()/stop(); the tray application installs a wake-up handler that posts an event to its Qt loop,
// which then calls drain(). Tests call runUntil() with a bounded time-out.
#pragma once

#include <chrono>
#include <functional>

class MainQueue {
public:
    // Runs the main queue's tasks on the calling thread until stop().
    static void run();
    static void stop();
    // Runs the tasks waiting now (and those they add) without blocking; returns how many ran.
    static int drain();
    // Runs tasks until the predicate holds or the time-out passes; returns the predicate's last value.
    static bool runUntil(const std::function<bool()>& predicate, std::chrono::steady_clock::duration timeout);
    // From inside a main-queue task that never returns (the process ends first, from within it): the
    // queue counts that task as ended, so that drain() and runUntil() called from inside it run the
    // tasks after it. Nothing outside a main-queue task.
    static void abandonCurrentTask();
    // Called from any thread whenever a task is queued on the main queue (nullptr to remove).
    static void setWakeupHandler(std::function<void()> handler);
    // True on the thread that is running the main queue's tasks.
    static bool isMainThread();
};
