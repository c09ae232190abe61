#include "Platform/Paths/DesktopFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/Paths/HomeFolder.h"

namespace {

std::filesystem::path homeFolder()
{
    auto home = HomeFolder::path();
    return home.empty() ? std::filesystem::path("/") : home;
}

std::optional<std::string> readUserDirs(const std::filesystem::path& home)
{
    std::filesystem::path config = home / ".config";
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome == '/')
        config = configHome;
    std::ifstream file(config / "user-dirs.dirs");
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path DesktopFolder::folderFor(const std::filesystem::path& home, const std::optional<std::string>& userDirsText)
{
    auto fallback = home / "Desktop";
    if (!userDirsText)
        return fallback;
    std::istringstream lines(*userDirsText);
    std::optional<std::string> value;
    for (std::string line; std::getline(lines, line);) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        line = line.substr(start);
        static constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
        if (!line.starts_with(kKey))
            continue;
        auto rest = line.substr(kKey.size());
        // The file's own form: a double-quoted text, "$HOME/..." or an absolute path.
        if (rest.size() < 2 || rest.front() != '"')
            continue;
        auto close = rest.find('"', 1);
        if (close == std::string::npos)
            continue;
        value = rest.substr(1, close - 1);  // the last assignment counts, as for the shell
    }
    if (!value)
        return fallback;
    std::filesystem::path folder;
    if (value->starts_with("$HOME")) {
        auto rest = value->substr(5);
        if (!rest.empty() && rest.front() != '/')
            return fallback;
        folder = home.string() + rest;
    } else if (value->starts_with("/")) {
        folder = *value;
    } else {
        return fallback;
    }
    folder = folder.lexically_normal();
    if (folder.has_filename() == false && folder != "/")
        folder = folder.parent_path();
    // A desktop set to the home folder itself means "no desktop" to the tools that write this file.
    if (folder == home.lexically_normal() || folder.string().find("/..") != std::string::npos)
        return fallback;
    return folder;
}

std::filesystem::path DesktopFolder::path()
{
    static const std::filesystem::path folder = [] {
        auto home = homeFolder();
        return folderFor(home, readUserDirs(home));
    }();
    return folder;
}

std::filesystem::path DesktopFolder::cancelledUploadsPath()
{
    return path() / kCancelledUploadsFolderName;
}
