#include "CLI/Input/LocalFolders.h"

#include <cstdlib>

#include "CLI/Commands/Validation.h"
#include "Platform/Paths/HomeFolder.h"

namespace fs = std::filesystem;

fs::path LocalFolders::homeFolder()
{
    return HomeFolder::path();
}

Expected<std::string> LocalFolders::canonicalUnderHome(const std::string& path, const fs::path& home,
                                                       Existence existence)
{
    std::error_code error;
    fs::path resolved = existence == Existence::required ? fs::canonical(path, error) : fs::weakly_canonical(path, error);
    if (error)
        return makeUnexpected(Validation::localFolderError("Local folder not found: " + path));
    if (existence == Existence::required && !fs::is_directory(resolved, error))
        return makeUnexpected(Validation::localFolderError("Local path is not a folder: " + path));
    fs::path canonicalHome = home.empty() ? fs::path() : fs::weakly_canonical(home, error);
    if (canonicalHome.empty() || error)
        return makeUnexpected(Validation::localFolderError("The home folder cannot be found."));
    auto relative = resolved.lexically_relative(canonicalHome);
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return makeUnexpected(Validation::localFolderError("Local folder must lie inside the home folder " +
                                                           canonicalHome.string() + ": " + resolved.string()));
    return resolved.string();
}
