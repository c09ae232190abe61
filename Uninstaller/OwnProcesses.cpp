/*
 * Finds processes of the current user and ends them. A process is known by its pid together with
 * its start time, because the system may give a freed pid to another program. find and
 * namedByPidFile record that pair, and end checks it again before each signal and while it waits.
 */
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
#include "Platform/Process/ProcessIdentity.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kKillWait = std::chrono::seconds(2);  // after SIGKILL, how long a process may take to go

// A different start time means the pid now belongs to another process, so ours is gone.
bool hasEnded(const OwnProcess& process)
{
    auto identity = ProcessIdentity::of(process.pid);
    return !identity || identity->ended || identity->startTime != process.startTime;
}

// The state is tested before the deadline, so even a limit of zero looks once.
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
    auto identity = ProcessIdentity::of(process.pid);
    // A process that has since run another executable keeps its pid and start time: it is not
    // signalled any more, but hasEnded still counts it as running.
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
        // Only the all-digit names in /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        auto pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        if (pid <= 0 || pid == ::getpid())
            continue;
        auto identity = ProcessIdentity::of(pid);
        if (!identity || identity->ended || identity->uid != ::getuid())
            continue;
        for (const auto& executable : executables) {
            // Normalising is purely textual: "/opt/a/../b" matches "/opt/b", but links in the
            // given path are not resolved. The break below keeps a process from being listed twice
            // when two given paths are equal.
            if (!executable.empty() && identity->executable == executable.lexically_normal()) {
                found.push_back({pid, identity->executable, identity->startTime});
                break;
            }
        }
    }
    return found;
}

std::optional<OwnProcess> OwnProcesses::namedByPidFile(const std::filesystem::path& pidFile)
{
    struct stat status {};
    if (pidFile.empty() || ::lstat(pidFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;  // a planted link is not followed
    std::ifstream file(pidFile);
    long long pidValue = 0;
    unsigned long long startTime = 0;
    // The file holds the pid and then the start time, as in "4321 987654". A file with the pid
    // alone is refused, since a reused pid could not be told apart.
    if (!(file >> pidValue >> startTime) || pidValue <= 0 || pidValue == ::getpid())
        return std::nullopt;
    auto pid = static_cast<pid_t>(pidValue);
    auto identity = ProcessIdentity::of(pid);
    if (!identity || identity->ended || identity->startTime != startTime || identity->uid != ::getuid() ||
        identity->executable.empty())
        return std::nullopt;
    return OwnProcess{pid, identity->executable, identity->startTime};
}

// Returns the processes that outlasted both signals; an empty result means all have ended.
std::vector<OwnProcess> OwnProcesses::end(const std::vector<OwnProcess>& processes, std::chrono::milliseconds grace)
{
    // All are asked to stop before any wait, so they shut down side by side.
    for (const auto& process : processes)
        signalIfSame(process, SIGTERM);
    std::vector<OwnProcess> remaining;
    // Each process gets its own full grace, so the waits can add up: with a grace of 5 seconds,
    // three stubborn processes take about 3 * (5 + 2) = 21 seconds.
    for (const auto& process : processes) {
        if (waitForEnd(process, grace))
            continue;
        signalIfSame(process, SIGKILL);
        if (!waitForEnd(process, kKillWait))
            remaining.push_back(process);
    }
    return remaining;
}
