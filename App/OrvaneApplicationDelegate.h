// What the application loop asks of its delegate: the two launch steps, the termination questions and the
// restart announcement (the extended delegate of the restart operation).
#pragma once

#include <chrono>

// The answers to "may the application terminate?".
enum class TerminateReply {
    cancel = 0,
    now = 1,
    later = 2,  // the final answer follows through OrvaneApplication::replyToApplicationShouldTerminate
};

// Every method runs on the main queue.
class OrvaneApplicationDelegate {
public:
    virtual ~OrvaneApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() = 0;
    virtual void applicationDidFinishLaunching() = 0;
    virtual TerminateReply applicationShouldTerminate() = 0;
    // Right before the process ends.
    virtual void applicationWillTerminate() = 0;
    // restart() calls it before it asks to terminate.
    virtual void applicationWillRestart() = 0;
    // A termination nobody is there to answer follows (a termination signal, the end of the desktop
    // session): called right before it is asked for, also while an earlier termination awaits its answer.
    virtual void applicationWillTerminateUnattended() {}
    // The display's connection broke: the termination that follows runs headless, and the process ends by
    // `processEndsBy` whatever its steps still wait for. Called on the main thread before that termination
    // is asked for.
    virtual void applicationLostItsDisplay(std::chrono::steady_clock::time_point processEndsBy) { (void)processEndsBy; }
};
