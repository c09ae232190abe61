// Force-unmounts one stale drive volume with the system's FUSE unmount program. The result is the
// program's exit status: what it printed is only reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Error.h"
#include "Platform/Process/ProcessRunner.h"

// Stateless. Thread-safe: all methods; each call waits for the program.
class OVUnmountHelper {
public:
    using ProgramRunner =
        std::function<Expected<ProcessResult>(const std::string& program, const std::vector<std::string>& arguments)>;
    static constexpr const char* kUnmountProgram = "fusermount3";

    // runner null: ProcessRunner with a bounded wait.
    explicit OVUnmountHelper(ProgramRunner runner = nullptr);

    // Runs "fusermount3 -u -z <volume>" (an argument list, no shell). True when the program exited with
    // status 0; otherwise logs "Failed to force unmount volume %@.Error: %@" and answers false.
    bool forceUnmountVolume(const std::string& volume);

private:
    // Set once in the constructor.
    const ProgramRunner m_runner;
};
