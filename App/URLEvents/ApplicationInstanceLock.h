// Tells the first start of the application from later ones: the first holds an exclusive lock on
// "OrvaneConnect.lock" in the application-support folder for as long as it runs (the file stays; only the
// lock comes and goes, so a file left by a process that died never stops a start). The holder writes its
// process id into the file, so that a later start can tell which process it found and whether that one
// still runs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <sys/types.h>

#include "Platform/Error.h"

// Owner: main(); held until the process ends. Move-only. The descriptor is close-on-exec, so programs the
// application starts never keep the lock.
class ApplicationInstanceLock {
public:
    static constexpr const char* kFileName = "OrvaneConnect.lock";

    // The lock, or none when another process holds it. An error when the folder or file cannot be used.
    // Taking it writes this process's id into the file.
    static Expected<std::unique_ptr<ApplicationInstanceLock>> acquire(const std::filesystem::path& folder);
    // The process id the last holder wrote into the folder's lock file; none when there is no file or no
    // id in it. Only meaningful while acquire() finds the lock held.
    static std::optional<pid_t> recordedHolder(const std::filesystem::path& folder);
    ~ApplicationInstanceLock();
    ApplicationInstanceLock(const ApplicationInstanceLock&) = delete;
    ApplicationInstanceLock& operator=(const ApplicationInstanceLock&) = delete;

private:
    explicit ApplicationInstanceLock(int descriptor) : m_descriptor(descriptor) {}

    // Set once in the constructor.
    const int m_descriptor;
};
