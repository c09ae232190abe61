// Local folders given to the tool: made canonical (symbolic links and "." / ".." resolved) and accepted
// only inside the user's home folder, so a connected folder never points outside what the user owns.
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Error.h"

// Stateless.
struct LocalFolders {
    enum class Existence { required, optional };
    // The user's home folder: $HOME when absolute, else the account's.
    static std::filesystem::path homeFolder();
    // The canonical form of path strictly under the canonical home. With Existence::optional a missing
    // folder is resolved as far as it exists (a connection to a deleted folder can still be removed).
    // Errors: Validation::localFolderRefused with the reason.
    static Expected<std::string> canonicalUnderHome(const std::string& path, const std::filesystem::path& home,
                                                    Existence existence);
};
