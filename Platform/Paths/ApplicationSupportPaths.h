// Where the current user's application-support folder is on this machine, and the support folder that
// every process of the product shares inside it. One rule for every library, from the platform layer up:
// the working directory, the loggers and the crash reporter all find their folders through it.
#pragma once

#include <filesystem>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Error.h"

// Stateless helpers; thread-safe: all functions (they read the environment and touch the file system).
class ApplicationSupportPaths {
public:
    // The environment variable that names the application-support folder itself (tests point it at a
    // temporary folder).
    static constexpr const char* kOverrideVariable = "ORVANE_DATA_HOME";
    // The folder created below $XDG_DATA_HOME (default ~/.local/share) when the override is not set.
    static constexpr const char* kFolderName = "Orvane";
    // The support folder inside the application-support folder, and its name before the product rename.
    static constexpr const char* kSupportFolderName = "OrvaneConnect";
    static constexpr const char* kOldSupportFolderName = "Orvane Drive";
    // Errors of createDirectories; the working directory is the main caller and reports them as its own.
    static constexpr const char* kErrorDomain = "com.orvane.OrvaneDriveWorkingDirectory.error";
    // Modes of what is created below the application-support folder: private to the user.
    static constexpr std::filesystem::perms kFolderMode = std::filesystem::perms::owner_all;
    static constexpr std::filesystem::perms kFileMode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    // The application-support folder: $ORVANE_DATA_HOME when set and absolute, else
    // $XDG_DATA_HOME/Orvane (when absolute), else ~/.local/share/Orvane ($HOME, or the account's home
    // folder when HOME is unset or not absolute). Nothing when none of these gives an absolute path.
    // Nothing is created.
    static std::optional<std::filesystem::path> path();
    // The same folder, created (0700, with missing parents) when missing; a creation failure is ignored.
    static std::optional<std::filesystem::path> createdPath();
    // <application support>/"OrvaneConnect"; <application support>/"Orvane Drive" instead while only the
    // older folder exists (an installation whose rename has not happened or failed). Not created.
    static std::optional<std::filesystem::path> supportFolder();

    // Creates the folder and its missing parents with mode 0700. Success when a folder is there at the
    // end (also when it existed before); errors in kErrorDomain with the errno as code.
    [[nodiscard]] static Status createDirectories(const std::filesystem::path& folder);
    // Makes the folder and everything below it private to the user, as an installation made before its
    // items were created private needs: folders get mode 0700, other items lose every permission bit of
    // group and others (0644 becomes 0600). The folders of `keepModesBelow` become 0700 themselves, but
    // what they hold keeps its modes (local copies of the user's files, whose modes the drive shows).
    // Symbolic links are neither followed nor changed, and no other file system mounted below is
    // entered. Answers how many items were changed; a missing folder is none.
    static std::size_t mendPrivateModes(const std::filesystem::path& folder,
                                        const std::vector<std::filesystem::path>& keepModesBelow = {});
    // Whether anything (also a dangling symbolic link) exists at the path.
    static bool itemExists(const std::filesystem::path& path);
    // Whether a folder (or a symbolic link to one) exists at the path.
    static bool folderExists(const std::filesystem::path& path);

    // True when the text names one entry of a folder: not empty, not "." or "..", no "/" and no NUL.
    // Names that come from outside (drive names, user names, domains, drive ids) must pass before they
    // become part of a path, so that they cannot reach outside the folder they are meant for.
    static bool isPlainComponent(std::string_view text);
};
