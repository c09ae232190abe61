// Runs one program with an argument vector (posix_spawn, no shell) and collects what it prints. Every
// argument reaches the program unchanged, whatever spaces, quotes or other special characters it holds.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

struct ProcessOptions {
    // None: wait for the program however long it runs. Otherwise, when the time is up, the program and
    // every process of its process group are killed (SIGKILL) and the result is marked timedOut.
    std::optional<std::chrono::milliseconds> timeout;
    // None: the caller's working folder.
    std::optional<std::filesystem::path> workingDirectory;
};

struct ProcessResult {
    // The exit code when the program exited; 128 + the signal number when a signal ended it.
    int exitStatus = 0;
    // The signal that ended the program, if one did (also SIGKILL after a time-out).
    std::optional<int> terminationSignal;
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;

    // Exited by itself with status 0.
    bool succeeded() const { return !timedOut && !terminationSignal && exitStatus == 0; }
};

// Stateless. Thread-safe: all methods; each call blocks its caller until the program has ended (or the
// time-out has killed it) and both output pipes are closed.
//
// The child gets /dev/null as standard input, pipes as standard output and error, no other descriptor of
// this process, default signal handling, the environment of this process, and a process group of its
// own (so that a time-out also ends the programs it started).
class ProcessRunner {
public:
    // program: an absolute or relative path (contains "/"), or a plain name looked up on PATH.
    // arguments: argv[1...]; argv[0] is `program`.
    // Errors: a POSIX error when the program could not be started (ENOENT: not found, EACCES: not
    // executable, ...), with "program" in the user info. A program that starts and fails is a result
    // with its exit status, not an error.
    [[nodiscard]] static Expected<ProcessResult> run(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     const ProcessOptions& options = {});
};
