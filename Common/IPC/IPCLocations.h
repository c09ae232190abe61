// Where the IPC files of the current user live: the two folders that receive "ipcPorts.json" and the
// private runtime folder that holds the server's Unix sockets. The two ports-file folders come from the
// working-directory layout; tests pass their own.
#pragma once

#include <filesystem>

#include "Platform/Error.h"

// Value type.
struct IPCLocations {
    // The application-support container (from the working-directory layout).
    std::filesystem::path applicationSupportFolder;
    // The file-manager extension's container (from the working-directory layout; may be the same folder).
    std::filesystem::path finderExtensionFolder;
    // $XDG_RUNTIME_DIR/orvane, else "IPC" inside the application-support container; always mode 0700.
    std::filesystem::path runtimeFolder;

    static IPCLocations fromEnvironment();
    // All three folders under one root (tests and tools).
    static IPCLocations underFolder(const std::filesystem::path& root);

    // Creates the folder (and its parents) when missing, refuses a symbolic link or a folder owned by
    // another user, and sets its mode to 0700, so only this user reaches the sockets inside.
    static Status ensurePrivateFolder(const std::filesystem::path& folder);
};
