#include "Uninstaller/OwnProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "Platform/Process/ProcessDescriptor.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kKillWait = std::chrono::seconds(2);  // after SIGKILL, how long a process may take to go

struct Identity {
    unsigned long long startTime = 0;
    uid_t uid = 0;
    std::filesystem::path executable;
    bool ended = false;  // a zombie: it has ended and waits for its parent
};

std::optional<Identity> identityOf(pid_t pid)
{
    auto folder = std::filesystem::path("/proc") / std::to_string(pid);
    std::ifstream statFile(folder / "stat");
    std::string stat;
    if (!std::getline(statFile, stat))
        return std::nullopt;
    // "pid (name) state ...": the name may hold blanks and parentheses, so fields count from the last ')'.
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    if (values.size() < 20)
        return std::nullopt;
    Identity identity;
    identity.ended = values[0] == "Z" || values[0] == "X";
    identity.startTime = std::strtoull(values[19].c_str(), nullptr, 10);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    identity.uid = info.st_uid;
    std::error_code error;
    std::string executable = std::filesystem::read_symlink(folder / "exe", error).string();
    constexpr std::string_view kDeleted = " (deleted)";  // the kernel's mark of a replaced file
    if (executable.ends_with(kDeleted))
        executable.resize(executable.size() - kDeleted.size());
    identity.executable = executable;
    return identity;
}

bool hasEnded(const OwnProcess& process)
{
    auto identity = identityOf(process.pid);
    return !identity || identity->ended || identity->startTime != process.startTime;
}

bool waitForEnd(const OwnProcess& process, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!hasEnded(process)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// Sends the signal when the pid still names the same process of ours.
void signalIfSame(const OwnProcess& process, int signalNumber)
{
    int descriptor = openProcessDescriptor(process.pid);
    if (descriptor < 0)
        return;  // gone (or no way to hold on to it: then it is not signalled at all)
    // Checked after the descriptor was taken: from here the descriptor cannot reach another process.
    auto identity = identityOf(process.pid);
    if (identity && identity->startTime == process.startTime && identity->uid == ::getuid() &&
        identity->executable == process.executable)
        signalProcessDescriptor(descriptor, signalNumber);
    ::close(descriptor);
}

}  // namespace

std::vector<OwnProcess> OwnProcesses::find(const std::vector<std::filesystem::path>& executables)
{
    std::vector<OwnProcess> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        if (pid <= 0 || pid == ::getpid())
            continue;
        auto identity = identityOf(pid);
        if (!identity || identity->ended || identity->uid != ::getuid())
            continue;
        for (const auto& executable : executables) {
            if (!executable.empty() && identity->executable == executable.lexically_normal()) {
                found.push_back({pid, identity->executable, identity->startTime});
                break;
            }
        }
    }
    return found;
}

std::vector<OwnProcess> OwnProcesses::end(const std::vector<OwnProcess>& processes, std::chrono::milliseconds grace)
{
    for (const auto& process : processes)
        signalIfSame(process, SIGTERM);
    std::vector<OwnProcess> remaining;
    for (const auto& process : processes) {
        if (waitForEnd(process, grace))
            continue;
        signalIfSame(process, SIGKILL);
        if (!waitForEnd(process, kKillWait))
            remaining.push_back(process);
    }
    return remaining;
}
