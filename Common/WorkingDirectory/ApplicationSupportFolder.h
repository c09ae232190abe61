// Where the current user's application-support folder is on this machine, and the file-system steps the
// working directory takes below it: folders made private to the user (0700), moves that never replace an
// existing item, and the check that a name given by a caller is one plain path component.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Error.h"

// Stateless helpers; thread-safe: all functions (they read the environment and touch the file system).
class ApplicationSupportFolder {
public:
    // The environment variable that names the application-support folder itself (tests point it at a
    // temporary folder).
    static constexpr const char* kOverrideVariable = "ORVANE_DATA_HOME";
    // The folder created below $XDG_DATA_HOME (default ~/.local/share) when the override is not set.
    static constexpr const char* kFolderName = "Orvane";
    // Modes of what the working directory creates: private to the user.
    static constexpr std::filesystem::perms kFolderMode = std::filesystem::perms::owner_all;
    static constexpr std::filesystem::perms kFileMode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    // The application-support folder: $ORVANE_DATA_HOME when set and absolute, else
    // $XDG_DATA_HOME/Orvane (when absolute), else ~/.local/share/Orvane ($HOME, or the account's home
    // folder when HOME is unset). Nothing when none of these gives an absolute path. Nothing is created.
    static std::optional<std::filesystem::path> path();
    // The same folder, created (0700, with missing parents) when missing; a creation failure is ignored.
    static std::optional<std::filesystem::path> createdPath();

    // Creates the folder and its missing parents with mode 0700. Success when a folder is there at the
    // end (also when it existed before); error domain "com.orvane.OrvaneDriveWorkingDirectory.error".
    static Status createDirectories(const std::filesystem::path& folder);
    // Moves an item, creating the destination's missing parents first (0700). Never replaces: fails when
    // something exists at the destination.
    static Status moveItem(const std::filesystem::path& from, const std::filesystem::path& to);
    // Whether anything (also a dangling symbolic link) exists at the path.
    static bool itemExists(const std::filesystem::path& path);
    // Whether a folder (or a symbolic link to one) exists at the path.
    static bool folderExists(const std::filesystem::path& path);

    // True when the text names one entry of a folder: not empty, not "." or "..", no "/" and no NUL.
    // Names that come from outside (drive names, user names, domains, drive ids) must pass before they
    // become part of a path, so that they cannot reach outside the folder they are meant for.
    static bool isPlainComponent(std::string_view text);
};
