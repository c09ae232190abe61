#include "Platform/Process/ProcessIdentity.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

std::optional<ProcessIdentity> ProcessIdentity::of(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    auto folder = std::filesystem::path("/proc") / std::to_string(pid);
    std::ifstream statFile(folder / "stat");
    std::string stat;
    if (!std::getline(statFile, stat))
        return std::nullopt;
    // "pid (name) state ppid ..."; the name may hold blanks and parentheses, so fields count from the last ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    // values[0] is field 3 (state); the start time is field 22.
    if (values.size() < 20)
        return std::nullopt;
    ProcessIdentity identity;
    identity.ended = values[0] == "Z" || values[0] == "X";
    identity.startTime = std::strtoull(values[19].c_str(), nullptr, 10);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    identity.uid = info.st_uid;
    std::error_code error;
    identity.executable = std::filesystem::read_symlink(folder / "exe", error).string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (identity.executable.ends_with(kDeleted))
        identity.executable.resize(identity.executable.size() - kDeleted.size());
    return identity;
}
