// The current user's desktop folder, as the desktop's tools name it: XDG_DESKTOP_DIR of "user-dirs.dirs"
// in $XDG_CONFIG_HOME (default ~/.config), else ~/Desktop. The application and the daemons put what they
// take out of the upload pipelines there ("Orvane Cancelled Uploads").
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Stateless but for the desktop folder, looked up once per process; thread-safe.
class DesktopFolder {
public:
    // The folder on the desktop that receives cancelled uploads; it need not exist.
    static constexpr const char* kCancelledUploadsFolderName = "Orvane Cancelled Uploads";

    // The desktop folder of this process (looked up once).
    static std::filesystem::path path();
    // "<desktop>/Orvane Cancelled Uploads".
    static std::filesystem::path cancelledUploadsPath();
    // The desktop folder for the home folder and the text of "user-dirs.dirs" (none: no such file):
    // XDG_DESKTOP_DIR with "$HOME" written out when it names an absolute folder other than the home
    // itself, else "<home>/Desktop".
    static std::filesystem::path folderFor(const std::filesystem::path& home, const std::optional<std::string>& userDirsText);
};
