// What /proc tells about a process, to recognise it again and to tell ours from others: its start time
// (clock ticks after boot, unique with the pid), its real user, the executable it runs, whether it ended.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Value type.
struct ProcessIdentity {
    unsigned long long startTime = 0;
    uid_t uid = 0;
    // The executable's path without the kernel's " (deleted)" mark of a file replaced since (an update);
    // empty when /proc does not show it (another user's process).
    std::string executable;
    bool ended = false;  // a zombie: it has ended and waits for its parent

    // None for a pid <= 0 or a process that is gone.
    static std::optional<ProcessIdentity> of(pid_t pid);
};
