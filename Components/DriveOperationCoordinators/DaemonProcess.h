// One child process started with an argument vector (no shell), watched by a thread of its own that
// reports how it ended. The drive connector runs one per connected drive, and the unmount tool.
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
#include "Platform/Dispatch/Mutex.h"

// How a child ended.
struct ProcessTermination {
    std::optional<int> exitStatus;  // when it exited
    std::optional<int> signal;      // when a signal ended it
    bool endedBySignal() const { return signal.has_value(); }
};

// Owner: whoever started it (std::shared_ptr), and its watcher thread until the child has ended (so the
// child is always reaped); the watcher is joined, never detached. Thread-safe: all methods; m_mutex
// guards the end state. The termination handler runs once, on the watcher thread, without the lock.
// Owners stop what they started (stop()).
class DaemonProcess : public std::enable_shared_from_this<DaemonProcess> {
public:
    // The name of the thread that watches a child (at most 15 characters).
    static constexpr const char* kWatcherThreadName = "daemon-watcher";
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
    // SIGTERM, a grace period, then SIGKILL; waits for the end (bounded by grace + 5 s).
    void stop(std::chrono::milliseconds grace);

private:
    DaemonProcess(pid_t pid, TerminationHandler handler);
    void watch();

    // Set once in launch.
    const pid_t m_pid;
    TerminationHandler m_handler;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::condition_variable_any m_ended;
    std::optional<ProcessTermination> m_termination GUARDED_BY(m_mutex);
    // Started once in launch; joined by the release (see SelfOwnedThread).
    SelfOwnedThread m_watcher;
};
