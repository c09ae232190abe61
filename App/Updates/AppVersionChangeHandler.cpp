/*
 * Reacts to a version change by asking file managers that still run with an older module to quit.
 * The processes are read from the process folder, and each one's start time is compared with the
 * module file's modification time. The version change callback logs first, then sends a single
 * quit request through the shell if at least one outdated process was found.
 */
#include "App/Updates/AppVersionChangeHandler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "Common/Logger/Logger.h"
#include "Common/Shell/DKShellRunnerProtocol.h"

namespace {

// When a file or folder last changed, in nanoseconds.
std::optional<long long> changeTime(const std::filesystem::path& path)
{
    struct stat status {};
    // A path that cannot be read gives no time, which the caller treats as no module installed.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}

}  // namespace

AppVersionChangeHandler::AppVersionChangeHandler(std::shared_ptr<DKShellRunnerProtocol> shell, std::filesystem::path moduleFile,
                                                 std::filesystem::path procRoot)
    : m_shell(std::move(shell)), m_moduleFile(std::move(moduleFile)), m_procRoot(std::move(procRoot))
{
}

std::vector<pid_t> AppVersionChangeHandler::outdatedFileManagers() const
{
    std::vector<pid_t> found;
    auto installed = changeTime(m_moduleFile);
    if (!installed)
        return found;  // no module: nothing for the file manager to load
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_procRoot, error)) {
        auto name = entry.path().filename().string();
        // Only numeric names are processes. At most nine digits keeps the value at 999999999 or
        // less, so the conversion to pid_t below cannot overflow.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9)
            continue;
        struct stat status {};
        // A process may end between the listing and this call; it is then skipped, like the
        // processes of other users.
        if (::stat(entry.path().c_str(), &status) != 0 || status.st_uid != ::getuid())
            continue;
        std::ifstream commFile(entry.path() / "comm");
        std::string comm;
        // getline drops the newline that ends the name, so the exact comparison works; an
        // unreadable file leaves the name empty and matches nothing.
        std::getline(commFile, comm);
        if (comm != kFileManagerProgram)
            continue;
        // A process folder is made when the process starts.
        long long started = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
        // Equal times do not count as outdated.
        if (started < *installed)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

void AppVersionChangeHandler::autoUpdaterDidDetectVersionChange(OVAutoUpdater&, const std::optional<std::string>& previousVersion,
                                                                const std::string& newVersion)
{
    auto logger = Logger::sharedLogger();
    logger->info("Application detected version change (potential autoupdate)",
                 {{"previousVersion", previousVersion.value_or("")}, {"newVersion", newVersion}});
    auto outdated = outdatedFileManagers();
    for (pid_t pid : outdated)
        logger->info("Trying to terminate Finder process", {{"finderProcessId", std::to_string(pid)}});
    // One request reaches every window of the user's file manager.
    if (!outdated.empty() && m_shell) {
        // Starting at -1 makes a command that never sets its status count as failed.
        int status = -1;
        m_shell->runCommand(kFileManagerProgram, {"-q"}, &status);
        if (status != 0)
            logger->warning("The file manager did not quit", {{"exitStatus", status}});
    }
}
