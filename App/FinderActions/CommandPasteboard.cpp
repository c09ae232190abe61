#include "App/FinderActions/CommandPasteboard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Common/Logger/Logger.h"

extern char** environ;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);  // how often the program's exit is looked at

bool writeAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

std::vector<std::string> CommandPasteboard::commandLine()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return {"wl-copy"};
    return {"xclip", "-selection", "clipboard"};
}

bool CommandPasteboard::run(const std::vector<std::string>& commandLine, const std::string& text)
{
    if (commandLine.empty())
        return false;
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    // The program may leave a child behind that keeps the clipboard: it must not hold our pipes.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    std::vector<char*> argv;
    for (const auto& argument : commandLine)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    if (spawned != 0) {
        ::close(input[1]);
        Logger::sharedLogger()->error("Cannot start the clipboard program",
                                      {{"program", commandLine.front()}, {"error", std::strerror(spawned)}});
        return false;
    }
    // SIGPIPE would end the application when the program closes its input early.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool delivered = writeAll(input[1], text);
    ::close(input[1]);
    timespec noWait{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (true) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-child, SIGKILL);
            ::waitpid(child, &status, 0);
            Logger::sharedLogger()->error("The clipboard program did not finish in time", {{"program", commandLine.front()}});
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return delivered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CommandPasteboard::setString(const std::string& text)
{
    auto command = commandLine();
    if (!run(command, text))
        Logger::sharedLogger()->error("Cannot put the text on the clipboard", {{"program", command.front()}});
}
