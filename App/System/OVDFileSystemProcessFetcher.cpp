/*
 * Scans a process table laid out like /proc and collects the ids of matching daemons. Each numeric
 * folder passes through the checks in turn: id, owner, program name, and last the location
 * variables, which must equal this process's own. A process that exits during the scan fails one
 * of the reads and drops out, so the list is a snapshot.
 */
#include "App/System/OVDFileSystemProcessFetcher.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {

// The variables that decide where a process's application-support folder is.
constexpr const char* kLocationVariables[] = {"ORVANE_DATA_HOME", "XDG_DATA_HOME", "HOME"};

// Splits the NUL-separated entries and keeps the location variables. For "HOME=/home/a\0LANG=C\0"
// the first entry ends at 12, the next starts at 13 and ends at 19, and start becomes 20, the
// size, which ends the loop; the result holds just HOME. An unreadable file gives an empty map.
std::map<std::string, std::string> locationEnvironment(const std::filesystem::path& environFile)
{
    std::ifstream file(environFile, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\0', start);
        if (end == std::string::npos)
            end = content.size();
        std::string entry = content.substr(start, end - start);
        auto equals = entry.find('=');
        if (equals != std::string::npos) {
            auto name = entry.substr(0, equals);
            for (const char* variable : kLocationVariables) {
                if (name == variable)
                    values[name] = entry.substr(equals + 1);
            }
        }
        start = end + 1;
    }
    return values;
}

std::map<std::string, std::string> ownLocationEnvironment()
{
    std::map<std::string, std::string> values;
    for (const char* variable : kLocationVariables) {
        // An unset variable gets no key, while one set to an empty text does, as in the parsed
        // file; the two maps compare equal only if both agree on this.
        if (const char* value = std::getenv(variable))
            values[variable] = value;
    }
    return values;
}

}  // namespace

OVDFileSystemProcessFetcher::OVDFileSystemProcessFetcher(std::filesystem::path procRoot)
    : m_procRoot(std::move(procRoot))
{
}

std::vector<pid_t> OVDFileSystemProcessFetcher::orvaneDriveFSProcessList()
{
    std::vector<pid_t> processes;
    auto own = ownLocationEnvironment();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_procRoot, error)) {
        auto name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        // Id 1 is init, and this process must not list itself.
        if (pid <= 1 || pid == getpid())
            continue;
        struct stat status {};
        if (::stat(entry.path().c_str(), &status) != 0 || status.st_uid != getuid())
            continue;
        std::ifstream commFile(entry.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        // The kernel cuts comm to 15 characters; the 13 of "OrvaneDriveFS" fit, but a longer
        // program name would not match here.
        if (comm != kDaemonProgramName)
            continue;
        if (locationEnvironment(entry.path() / "environ") != own)
            continue;  // another installation's daemon
        processes.push_back(pid);
    }
    return processes;
}
