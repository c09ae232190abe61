// The Qt event loop as the process's main queue: the queue's wake-up handler posts a drain into the Qt
// loop, and a short timer picks up delayed tasks. Created only when a display is reachable; otherwise the
// application runs its main queue headless.
// When the connection to the display breaks (the X server ends, as at a log-out), Qt ends the process
// from inside its loop (exit(1) after its warning "The X11 connection broke"), and neither the loop nor
// the windows can be used again. The loop sees that warning first and runs its display-lost handler in
// place of Qt's end: the main queue runs on headless until stop(), then the process ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

class QApplication;

// Owner: main() (through OrvaneApplication). Thread: the program's first thread; stop() from any thread.
class QtEventLoop {
public:
    // A QApplication over the display, or none when no display is reachable. argc and argv must outlive
    // the loop (Qt keeps them).
    static std::unique_ptr<QtEventLoop> createIfDisplayReachable(int& argc, char** argv);
    ~QtEventLoop();

    // Before run(). Runs on the main thread, inside the Qt loop, when the display's connection broke: it
    // may start work on the main queue, which runs headless from then on until stop() (the Qt loop never
    // runs again); the process then ends with the status it returns, since Qt's loop cannot return.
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
    // From the message handler, on the thread that logged Qt's words: never returns on the main thread
    // when a display-lost handler is set.
    void displayConnectionBroke();

    // Set once in the constructor (the handler: before run()).
    std::unique_ptr<QApplication> m_application;
    std::function<int()> m_displayLostHandler;
    // Set on the main thread once the display's connection broke; read by stop() on any thread.
    std::atomic<bool> m_displayLost{false};
};
