// The Qt event loop as the process's main queue: the queue's wake-up handler posts a drain into the Qt
// loop, and a short timer picks up delayed tasks. Created only when a display is reachable; otherwise the
// application runs its main queue headless.
// When the connection to the display breaks (the X server ends, as at a log-out), Qt ends the process
// from inside its loop (exit(1) after its warning "The X11 connection broke"), and neither the loop nor
// the windows can be used again. The loop sees that warning first and only records the loss; once Qt's
// message handler has returned and Qt's exit begins, the display-lost handler runs first of all the exit's
// work, the main queue runs on headless until stop(), and the process ends with the handler's status.
// Later errors of the dead connection (Qt's and Xlib's words again, on any thread) cannot end the process
// before that: a thread that reports one waits for the end (and ends the process itself, with the end's
// status, once its hold is over), and on the main thread the end goes on from inside the task that caused
// it, which is never returned to: nothing is thrown through the display library's frames. The end is
// bounded whatever its tasks do: a watchdog ends the process with its status a few seconds after the
// loss. A stop() asked before the loss (the application's end was done, Qt's loop had not yet taken the
// stop) still ends the process then: the headless run only takes what is queued.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QApplication;

// Owner: main() (through OrvaneApplication). Thread: the program's first thread; stop() from any thread.
class QtEventLoop {
public:
    // How long the end after the display's loss may take, from its display-lost handler's call: a watchdog
    // then ends the process with the end's status, whatever the end's tasks still wait for. The end's own
    // steps keep within it (a service that does not answer costs them their own short bounds).
    static constexpr std::chrono::milliseconds kEndAfterLossBound{4000};

    // A QApplication over the display, or none when no display is reachable. argc and argv must outlive
    // the loop (Qt keeps them).
    static std::unique_ptr<QtEventLoop> createIfDisplayReachable(int& argc, char** argv);
    ~QtEventLoop();

    // Before run(). Runs on the main thread once the display's connection broke, at the start of the
    // process's exit that Qt began (outside Qt's message handler, before any exit handler or static
    // destructor): it starts the work of the end on the main queue and answers the exit status. The main
    // queue then runs headless until stop() (the Qt loop never runs again), at most kEndAfterLossBound,
    // and the process ends with that status, without the rest of Qt's exit.
    void setDisplayLostHandler(std::function<int()> handler);

    // Runs the Qt loop, which runs the main queue's tasks, until stop(); then runs what is left queued.
    int run();
    // Ends run() soon (after the display's loss: the headless run of the main queue); any thread.
    void stop();

    // True while a QtEventLoop exists in this process (the windows may be built).
    static bool isActive();

private:
    QtEventLoop(int& argc, char** argv);
    // Qt's message handler while run() runs: passes every message on, and sees Qt's words for the
    // display's loss.
    friend struct QtMessageWatcher;
    // From the message handler, on the thread that logged Qt's words: records the loss (the first time, on
    // the main thread) and returns there; on any other thread, and for a later loss on the main thread, it
    // does not return to the code that would end the process.
    void displayConnectionBroke(bool fatal);
    // The end after the loss, from the exit's first handler on the main thread; never returns.
    [[noreturn]] void endAfterDisplayLoss();
    // The end's headless run of the main queue (until its stop(), bounded), then the process's end with
    // the end's status; main thread, never returns.
    [[noreturn]] void runEndAndExit();

    // Set once in the constructor (the handler: before run()).
    std::unique_ptr<QApplication> m_application;
    std::function<int()> m_displayLostHandler;
    // Set on the main thread once the display's connection broke; read by stop() on any thread.
    std::atomic<bool> m_displayLost{false};
    // Set by stop() before the loss: Qt's loop was told to end (an exit that never runs once it is lost).
    std::atomic<bool> m_stopAsked{false};
    // Set by stop() after the loss: the end's headless run is over.
    std::atomic<bool> m_stoppedAfterLoss{false};
    // Main thread only: the end after the loss has begun (its handler or its headless run).
    bool m_endingAfterLoss = false;
};
