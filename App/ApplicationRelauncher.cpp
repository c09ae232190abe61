/*
 * Spawns a detached shell that brings the program back once the given process is gone. The list
 * from restartArguments goes to relaunch, which wraps it through shellArguments and adds the
 * environment. Success means only that the shell was spawned, not that the program came up.
 */
#include "App/ApplicationRelauncher.h"

#include <csignal>
#include <spawn.h>
#include <string_view>

#include "App/System/SessionPresence.h"

extern char** environ;

namespace {
constexpr const char* kShell = "/bin/sh";
constexpr const char* kShellName = "orvane-relaunch";
}  // namespace

std::vector<std::string> ApplicationRelauncher::restartArguments(const std::vector<std::string>& arguments,
                                                                 const std::vector<std::string>& pendingURLs)
{
    auto all = arguments;
    all.insert(all.end(), pendingURLs.begin(), pendingURLs.end());
    return all;
}

// The name after the script becomes $0, so the pid is $1. With pid 4321, program /opt/app and
// argument x, the script polls 4321, shifts it away and executes /opt/app x.
std::vector<std::string> ApplicationRelauncher::shellArguments(pid_t waitFor, const std::filesystem::path& program,
                                                               const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{kShellName, "-c", kScript, kShellName, std::to_string(waitFor), program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

bool ApplicationRelauncher::relaunch(pid_t waitFor, const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // For kill, zero and negative ids address process groups, so the script would wait for the
    // wrong processes.
    if (waitFor <= 0 || program.empty())
        return false;
    auto all = shellArguments(waitFor, program, arguments);
    // These pointers refer to the strings in the vector above, which must stay unchanged until the
    // spawn returns.
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals survive an exec; the empty mask and default actions keep the new
    // program from inheriting them.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    // The new process learns that it was relaunched, so it can tell whether its session is still there,
    // and which process it replaces, whose lock it waits for.
    std::vector<std::string> environment;
    const std::string marker = std::string(SessionPresence::kRelaunchedVariable) + "=";
    const std::string replaced = std::string(kRelaunchedFromVariable) + "=";
    // Entries from an earlier relaunch are dropped so that each variable appears once. The "=" in
    // the prefix spares variables whose names merely begin the same.
    for (char** entry = environ; entry && *entry; ++entry)
        if (!std::string_view(*entry).starts_with(marker) && !std::string_view(*entry).starts_with(replaced))
            environment.emplace_back(*entry);
    environment.push_back(marker + "1");
    environment.push_back(replaced + std::to_string(waitFor));
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    bool started = posix_spawn(&pid, kShell, nullptr, &attributes, argv.data(), envp.data()) == 0;
    posix_spawnattr_destroy(&attributes);
    return started;
}
