// A thread owned by the object it serves, where the thread keeps that object alive until its work is done
// (a child's watcher, a URL session's transfer loop): the object's destructor joins it, and when the last
// reference was the thread's own (the destructor runs on the thread, at its very end), the thread is
// handed to the ended threads that the next start, or the program's exit, joins. Never detached, but for
// one that hands itself over after the exit joined the others.
#pragma once

#include <functional>
#include <thread>

// Owner: the served object (a member). Not thread-safe: started once, then joined by the owner's
// destructor or by one stopper the owner serialises.
class SelfOwnedThread {
public:
    SelfOwnedThread() = default;
    SelfOwnedThread(const SelfOwnedThread&) = delete;
    SelfOwnedThread& operator=(const SelfOwnedThread&) = delete;
    // Joins, or hands the thread over when called on it (see above).
    ~SelfOwnedThread();

    // Runs `work` on a new thread; first joins the ended threads handed over before.
    void start(std::function<void()> work);
    // Waits for the thread's end unless the caller is the thread itself (then it stays joinable for the
    // destructor). True when the thread is gone (or never started).
    bool joinUnlessCurrent();
    bool isCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }

    // Joins every thread handed over so far (they have only their return left). For tests and the exit.
    static void joinEndedThreads();

private:
    std::thread m_thread;
};
