// What a start of the program decides before it builds anything: one application runs per user's
// application-support folder. The first start takes the instance lock and goes on to launch. A later one
// leaves the running application's drives, daemons, sync engine, endpoints and files alone: it hands its
// URLs over, or asks the running one to reopen (to show itself, unless the login item started it), and
// ends. A relaunch waits for the ending process's lock instead of handing over to it. A holder that no
// longer answers (stopped, or hung) is named and left alone; the lock of a process that died is free.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "App/URLEvents/ApplicationInstanceLock.h"
#include "Common/IPC/IPCLocations.h"
#include "Platform/Error.h"

// Stateless. Thread: the caller's (blocks until decided, each wait bounded).
class ApplicationInstanceStart {
public:
    // Who started the program.
    enum class Kind {
        byUser,       // its menu entry, a terminal, a URL's desktop entry
        byLoginItem,  // OrvaneLauncherHelper at login: a running application shows nothing
        relaunch,     // the relaunch after a restart, of the process named by Request::relaunchedFrom
    };
    enum class Outcome {
        first,               // this start holds the lock (or the lock cannot be used at all): launch
        handedOver,          // the running application took the URLs, or reopened: end with success
        holderStopped,       // the holder is stopped (SIGSTOP, a debugger): end with failure
        holderNotAnswering,  // the holder's server answers nothing, or its main queue does not come to it
        relaunchNotReleased, // the process a relaunch waits for still holds the lock at the limit
    };
    struct Request {
        Kind kind = Kind::byUser;
        std::vector<std::string> urls;
        std::optional<pid_t> relaunchedFrom;
    };
    struct Limits {
        // A holder still coming up (no server of its own yet, or its services not yet registered): the
        // first start may migrate drives before its URL service exists.
        std::chrono::milliseconds startUp = std::chrono::seconds(60);
        // A holder whose own server is up and which answers nothing (or only "busy") for this long hangs:
        // two call time-outs, so one slow answer is no hang.
        std::chrono::milliseconds silence = std::chrono::seconds(5);
        // The replaced process's end: it unmounted its drives before it asked for the relaunch, but its
        // services may take a while to stop.
        std::chrono::milliseconds relaunchWait = std::chrono::seconds(60);
    };
    struct Result {
        Outcome outcome = Outcome::first;
        std::unique_ptr<ApplicationInstanceLock> lock;  // with `first`, unless the lock could not be used
        std::optional<Error> lockError;                 // with `first`: why there is no lock
        std::optional<pid_t> holder;                    // the other process, when one was found
    };

    // With the default limits.
    static Result begin(const IPCLocations& locations, const Request& request);
    static Result begin(const IPCLocations& locations, const Request& request, const Limits& limits);

    // Whether the process is stopped (by a signal or a tracer), from its state in /proc.
    static bool isStopped(pid_t pid);
    static const char* toString(Outcome outcome);
};
