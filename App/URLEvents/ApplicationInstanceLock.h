// Tells the first start of the application from later ones: the first holds an exclusive lock on
// "OrvaneConnect.lock" in the application-support folder for as long as it runs (the file stays; only the
// lock comes and goes). A later start
// that carries URLs forwards them to the holder instead of running a second application.
#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Error.h"

// Owner: main(); held until the process ends. Move-only. The descriptor is close-on-exec, so programs the
// application starts never keep the lock.
class ApplicationInstanceLock {
public:
    static constexpr const char* kFileName = "OrvaneConnect.lock";

    // The lock, or none when another process holds it. An error when the folder or file cannot be used.
    static Expected<std::unique_ptr<ApplicationInstanceLock>> acquire(const std::filesystem::path& folder);
    ~ApplicationInstanceLock();
    ApplicationInstanceLock(const ApplicationInstanceLock&) = delete;
    ApplicationInstanceLock& operator=(const ApplicationInstanceLock&) = delete;

private:
    explicit ApplicationInstanceLock(int descriptor) : m_descriptor(descriptor) {}

    // Set once in the constructor.
    const int m_descriptor;
};
