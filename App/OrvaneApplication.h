// The application loop: runs the main queue (through the Qt event loop when a display is reachable, else
// headless), turns SIGTERM and SIGINT, the end of the desktop session it was started in (its display or
// session bus gone), and a broken connection to the display (which Qt would end the process for), into an
// orderly termination, and passes the launch, termination and restart steps to its delegate.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "App/OrvaneApplicationDelegate.h"
#include "App/System/SessionPresence.h"

class QtEventLoop;

// Owner: main(). Thread-safe: terminate(), restart() and replyToApplicationShouldTerminate() may be called
// from any thread (they move to the main queue); run() runs on the program's first thread.
class OrvaneApplication {
public:
    // Blocks SIGTERM, SIGINT and SIGHUP in the calling thread, so every thread started afterwards inherits
    // the mask and the signals reach only the application's signal watcher. Call first in main().
    static void blockTerminationSignals();

    // The delegate is kept until run() returns.
    explicit OrvaneApplication(std::shared_ptr<OrvaneApplicationDelegate> delegate);
    ~OrvaneApplication();

    // The Qt loop that runs the main queue from now on (none: headless). Before run().
    void setEventLoop(std::unique_ptr<QtEventLoop> eventLoop);

    // Launches (will-finish, did-finish), then runs the main queue until the application terminates.
    // Returns the exit status.
    int run();

    // Asks the delegate whether to terminate; ends the loop after applicationWillTerminate when it may.
    void terminate();
    // applicationWillRestart, then terminate().
    void restart();
    // The final answer after TerminateReply::later: true ends the application, false keeps it running.
    void replyToApplicationShouldTerminate(bool shouldTerminate);

private:
    void terminateOnMainQueue();
    // A signal's or the session end's termination: the delegate hears of it first.
    void terminateUnattended();
    void finishTermination();
    // On the main thread once the display's connection broke (at the start of the exit Qt began): starts an
    // unattended termination, which the main queue then runs headless, and answers the exit status.
    int endAfterDisplayLoss();
    void watchSignals();

    // Set once in the constructor.
    const std::shared_ptr<OrvaneApplicationDelegate> m_delegate;
    std::unique_ptr<QtEventLoop> m_eventLoop;
    // Main queue only.
    bool m_terminating = false;
    bool m_awaitingReply = false;
    // The signal watcher: it also checks now and then that the session captured at run() is still there.
    std::atomic<bool> m_stopSignalWatcher{false};
    std::optional<SessionPresence> m_session;
    std::thread m_signalWatcher;
};
