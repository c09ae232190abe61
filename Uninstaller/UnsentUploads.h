// Uploads the drives have not finished: the prepared uploads in each drive's upload database
// ("UploadDB.sqlite", table PreparedUploads) below the application-support folder. Removing the data
// loses them, so the uninstaller warns first.
#pragma once

#include <cstddef>
#include <filesystem>

// Stateless.
class UnsentUploads {
public:
    static constexpr const char* kDatabaseName = "UploadDB.sqlite";
    static constexpr int kMaxDepth = 8;  // the databases lie a few folders down; the walk stops there

    // How many uploads wait in the databases below `folder` (read only; links are not followed; a
    // database that cannot be read counts none).
    static std::size_t count(const std::filesystem::path& folder);
};
