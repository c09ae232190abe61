// The product's processes of the current user, found by what they are rather than by what they are
// called: a process is ours when it belongs to this user and the kernel says it runs one of our
// executables (an exact path in the installation folder). A process of the same name started from
// anywhere else, or by another user, is never touched. Signals go through process descriptors, so a pid
// taken over by another process in between is never signalled.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct OwnProcess {
    pid_t pid = 0;
    std::filesystem::path executable;
    unsigned long long startTime = 0;  // clock ticks after boot: tells a reused pid from the process
};

// Stateless; thread-safe: all functions.
class OwnProcesses {
public:
    // The running processes of this user (this process excepted) whose executable is one of `executables`
    // (absolute paths; a program replaced on disk still counts). Bounded by the size of /proc.
    static std::vector<OwnProcess> find(const std::vector<std::filesystem::path>& executables);
    // The process a pid file of ours names ("<pid> <start time>", as the application writes it for the
    // sync engine it starts): none when the file is missing, not a regular file, malformed, or when that
    // pid no longer runs the process started then, or runs it for another user.
    static std::optional<OwnProcess> namedByPidFile(const std::filesystem::path& pidFile);
    // Ends each process: SIGTERM, and SIGKILL for one still running after `grace`. Answers those still
    // running at the end (none when every one has gone).
    static std::vector<OwnProcess> end(const std::vector<OwnProcess>& processes, std::chrono::milliseconds grace);
};
