// The folder on the user's desktop that receives cancelled uploads ("Orvane Cancelled Uploads"); the
// drives service hands it (followed by the drive's name) to the sync engine as the drive's location for
// unsynced content. The desktop is the XDG one: XDG_DESKTOP_DIR of "user-dirs.dirs" in $XDG_CONFIG_HOME
// (default ~/.config), else ~/Desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Paths/DesktopFolder.h"

// Stateless but for the desktop folder, looked up once per process; thread-safe.
class IgnoredSkippedPath {
public:
    static constexpr const char* kFolderName = DesktopFolder::kCancelledUploadsFolderName;
    static constexpr const char* kOlderFolderName = "OrvaneConnect Cancelled Uploads";

    // "<desktop>/Orvane Cancelled Uploads"; the folder need not exist.
    static std::filesystem::path path();
    // The desktop folder of this process (looked up once).
    static std::filesystem::path desktopFolder();
    // The desktop folder for the home folder and the text of "user-dirs.dirs" (none: no such file):
    // XDG_DESKTOP_DIR with "$HOME" written out when it names an absolute folder other than the home
    // itself, else "<home>/Desktop".
    static std::filesystem::path desktopFolderFor(const std::filesystem::path& home,
                                                  const std::optional<std::string>& userDirsText);
};
