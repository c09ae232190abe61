// Writes zip archives in-process (libzip) with the two options the log code uses: "-r" (recurse into a
// folder) and "-j" (store bare file names). The archive is written in the source's folder under the
// archive path's last component; an existing archive of that name is updated. A symbolic link in a folder is
// archived as what it reaches only when that stays inside the folder: links never carry outside files in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"

// A failed archive run: a zip-style exit status with the error and standard output texts.
struct ArchivingError {
    static constexpr const char* kDomain = "ArchivingError";

    int status = 0;
    std::optional<std::string> errorOutput;
    std::optional<std::string> standardOutput;

    // "Archive failed - code: <status> err: <error or unknown error> out: <output or no output>"
    std::string description() const;
    // Domain kDomain, code status, message description().
    Error toError() const;
};

// Thread-safe: no state.
class ZipArchiver {
public:
    // Zip-style exit statuses of the failures this archiver reports.
    static constexpr int kNothingToDo = 12;
    static constexpr int kWriteFailed = 14;
    static constexpr int kCannotCreate = 15;
    static constexpr int kCannotRead = 18;

    // Returns when the archive is written; fails with an ArchivingError (as Error) otherwise.
    [[nodiscard]] Status archive(const std::filesystem::path& source, const std::filesystem::path& archivePath,
                                 const std::vector<std::string>& options) const;
};
