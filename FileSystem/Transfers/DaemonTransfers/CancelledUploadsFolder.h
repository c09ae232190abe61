// Where the daemon puts a local copy it will not upload: the desktop folder of cancelled uploads, in the
// drive's own folder, under the file's cloud path ("<desktop>/Orvane Cancelled Uploads/<drive>/<path>"),
// as the application does with the uploads a user cancels. A copy written by an open that never ended
// (the daemon ended first) goes there instead of over the cloud's version.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Error.h"

// Stateless apart from its two folders; thread-safe.
class CancelledUploadsFolder {
public:
    // `folder`: the cancelled-uploads folder (the drive's folder is made below it); `cacheFolder`: the
    // drive's cache folder, which mirrors cloud paths.
    CancelledUploadsFolder(std::filesystem::path folder, const std::string& driveName, std::filesystem::path cacheFolder);

    // Moves the cache copy of `cloudPath` into the folder. A name taken there already gets " (2)",
    // " (3)"... before its extension; nothing is ever replaced. Answers where the copy went, none when
    // there was no copy; fails for a path that is not plain or a move that failed (the copy then stays).
    Expected<std::optional<std::filesystem::path>> keep(const std::string& cloudPath) const;

    const std::filesystem::path& driveFolder() const { return m_driveFolder; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_driveFolder;
    const std::filesystem::path m_cacheFolder;
};
