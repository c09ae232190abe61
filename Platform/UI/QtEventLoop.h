// The Qt event loop as the process's main queue: the queue's wake-up handler posts a drain into the Qt
// loop, and a short timer picks up delayed tasks. Created only when a display is reachable; otherwise the
// application runs its main queue headless.
#pragma once

#include <memory>

class QApplication;

// Owner: main() (through OrvaneApplication). Thread: the program's first thread; stop() from any thread.
class QtEventLoop {
public:
    // A QApplication over the display, or none when no display is reachable. argc and argv must outlive
    // the loop (Qt keeps them).
    static std::unique_ptr<QtEventLoop> createIfDisplayReachable(int& argc, char** argv);
    ~QtEventLoop();

    // Runs the Qt loop, which runs the main queue's tasks, until stop(); then runs what is left queued.
    int run();
    // Ends run() soon; any thread.
    void stop();

    // True while a QtEventLoop exists in this process (the windows may be built).
    static bool isActive();

private:
    QtEventLoop(int& argc, char** argv);

    // Set once in the constructor.
    std::unique_ptr<QApplication> m_application;
};
