// One child process started with an argument vector (no shell), watched by a thread of its own that
// reports how it ended. The drive connector runs one per connected drive, and the unmount tool. The
// watcher thread is joined, never detached: by stop(), or when the object is released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Platform/Dispatch/SelfOwnedThread.h"
#include "Platform/Error.h"

// How a child ended.
struct ProcessTermination {
    std::optional<int> exitStatus;  // when it exited
    std::optional<int> signal;      // when a signal ended it
    bool endedBySignal() const { return signal.has_value(); }
};

// Owner: whoever started it (std::shared_ptr), and its watcher thread until the child has ended and the
// handler has run (so the child is always reaped). Thread-safe: all methods; m_mutex guards the end state.
// The termination handler runs once, on the watcher thread, without the lock. Owners stop what they
// started (stop()). The last release joins the watcher at once (its work is done by then); when the
// watcher itself held the last reference, its thread is joined by the next launch or at exit.
class DaemonProcess : public std::enable_shared_from_this<DaemonProcess> {
public:
    using TerminationHandler = std::function<void(const ProcessTermination&)>;

    // Starts the program (a path containing "/", or a name looked up on PATH) with argv[1...] =
    // arguments, the caller's environment, /dev/null as standard input, in a process group of its own.
    static Expected<std::shared_ptr<DaemonProcess>> launch(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           TerminationHandler handler);
    ~DaemonProcess();

    pid_t pid() const { return m_pid; }
    bool isRunning() const;
    // Sends the signal to the child when it still runs; refuses pids <= 0.
    void signal(int signalNumber);
    // Waits at most `limit` for the end; the termination when it ended.
    std::optional<ProcessTermination> waitForExit(std::chrono::milliseconds limit);
    // SIGTERM, a grace period, then SIGKILL; waits for the end (bounded by grace + 5 s), then joins the
    // watcher, so it also waits for the termination handler: never call it holding a lock the handler
    // takes. Called from the handler itself, it only ends the child.
    void stop(std::chrono::milliseconds grace);

private:
    DaemonProcess(pid_t pid, TerminationHandler handler);
    void watch();
    // Joins the watcher unless the caller is the watcher (or it was joined already).
    void joinWatcher();

    // Set once in launch.
    const pid_t m_pid;
    TerminationHandler m_handler;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<ProcessTermination> m_termination;
    // Guarded by m_watcherMutex (never taken by the watcher itself).
    std::mutex m_watcherMutex;
    SelfOwnedThread m_watcher;
};
