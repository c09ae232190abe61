#include "CLI/Comunication/RunningApplications.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;

namespace {

// A process may end while its files are read (the read then fails with ESRCH): a file that cannot be read
// whole gives an empty text, which matches nothing, rather than an exception from the stream library.
std::string readWhole(const fs::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string data;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            data.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            data.clear();
        break;
    }
    ::close(fd);
    return data;
}

std::vector<std::string> splitNul(const std::string& data)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos)
            end = data.size();
        parts.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string executableName(const fs::path& processFolder)
{
    std::error_code error;
    fs::path executable = fs::read_symlink(processFolder / "exe", error);
    if (!error) {
        std::string name = executable.filename().string();
        constexpr std::string_view kDeleted = " (deleted)";
        if (name.ends_with(kDeleted))
            name.erase(name.size() - kDeleted.size());
        return name;
    }
    std::string comm = readWhole(processFolder / "comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0'))
        comm.pop_back();
    return comm;
}

// The process state letter from "stat" ("pid (comm) S ..."); the name may hold blanks and parentheses.
char processState(const fs::path& processFolder)
{
    std::string stat = readWhole(processFolder / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return '?';
    return stat[close + 2];
}

}  // namespace

RunningApplicationsProvider::RunningApplicationsProvider(fs::path applicationSupportFolder, fs::path portsFile,
                                                         fs::path procRoot)
    : m_applicationSupportFolder(applicationSupportFolder.lexically_normal())
    , m_portsFile(std::move(portsFile))
    , m_procRoot(std::move(procRoot))
{
}

std::optional<fs::path> RunningApplicationsProvider::applicationSupportFolderOf(const std::vector<std::string>& environment,
                                                                                uid_t uid)
{
    std::map<std::string, std::string> values;
    for (const auto& entry : environment) {
        auto equals = entry.find('=');
        if (equals != std::string::npos)
            values.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    auto absolute = [&](const char* name) -> std::optional<fs::path> {
        auto found = values.find(name);
        if (found == values.end() || found->second.empty() || found->second.front() != '/')
            return std::nullopt;
        return fs::path(found->second);
    };
    if (auto data = absolute(ApplicationSupportPaths::kOverrideVariable))
        return data->lexically_normal();
    if (auto xdg = absolute("XDG_DATA_HOME"))
        return (*xdg / ApplicationSupportPaths::kFolderName).lexically_normal();
    std::optional<fs::path> home = absolute("HOME");
    if (!home) {
        if (const passwd* account = ::getpwuid(uid); account && account->pw_dir && account->pw_dir[0] == '/')
            home = fs::path(account->pw_dir);
    }
    if (!home)
        return std::nullopt;
    return (*home / ".local" / "share" / ApplicationSupportPaths::kFolderName).lexically_normal();
}

std::vector<RunningApplication> RunningApplicationsProvider::runningApplications(const std::string& bundleIdentifier) const
{
    std::vector<RunningApplication> found;
    if (bundleIdentifier != kApplicationBundleIdentifier)
        return found;
    std::error_code error;
    struct stat portsInfo {};
    bool hasPorts = ::stat(m_portsFile.c_str(), &portsInfo) == 0;
    const uid_t self = ::geteuid();
    for (fs::directory_iterator it(m_procRoot, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
        if (pid <= 0 || pid == ::getpid())
            continue;
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0 || info.st_uid != self)
            continue;
        if (executableName(it->path()) != kApplicationExecutableName)
            continue;
        char state = processState(it->path());
        if (state == 'Z' || state == 'X')
            continue;
        auto folder = applicationSupportFolderOf(splitNul(readWhole(it->path() / "environ")), info.st_uid);
        if (!folder || *folder != m_applicationSupportFolder)
            continue;
        RunningApplication application;
        application.pid = pid;
        application.launchDate = std::chrono::system_clock::from_time_t(info.st_mtime);
        application.finishedLaunching = hasPorts && portsInfo.st_mtime >= info.st_mtime;
        found.push_back(application);
    }
    return found;
}
