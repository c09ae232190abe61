// Where the IPC files of the current user live: the two folders that receive "ipcPorts.json" and the
// private runtime folder that holds the server's Unix sockets. Until the shared working-directory layout
// provides them, they are derived here from the environment; tests pass their own.
#pragma once

#include <filesystem>

#include "Platform/Error.h"

// Value type.
struct IPCLocations {
    // The application-support container (ORVANE_DATA_HOME, else $XDG_DATA_HOME/Orvane, else
    // ~/.local/share/Orvane).
    std::filesystem::path applicationSupportFolder;
    // The file-manager extension's container: "FinderExtension" inside the application-support folder.
    std::filesystem::path finderExtensionFolder;
    // $XDG_RUNTIME_DIR/orvane, else "IPC" inside the application-support folder; always mode 0700.
    std::filesystem::path runtimeFolder;

    static IPCLocations fromEnvironment();
    // All three folders under one root (tests and tools).
    static IPCLocations underFolder(const std::filesystem::path& root);

    // Creates the folder (and its parents) when missing, refuses a symbolic link or a folder owned by
    // another user, and sets its mode to 0700, so only this user reaches the sockets inside.
    static Status ensurePrivateFolder(const std::filesystem::path& folder);
};
