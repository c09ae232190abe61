// Runs a body in several child processes at once (fork), for tests of files that processes share. Each
// child runs body(index) and ends with its result as exit status, without running the parent's
// destructors. The parent waits at most `timeout`; a child still running then is killed (by its own pid,
// always > 0). True when every child ended with status 0.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

inline bool runInChildProcesses(int count, const std::function<int(int index)>& body,
                                std::chrono::steady_clock::duration timeout = std::chrono::seconds(60))
{
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        pid_t pid = ::fork();
        if (pid == 0) {
            int status = 1;
            try {
                status = body(index);
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    bool allPassed = static_cast<int>(children.size()) == count;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (pid_t child : children) {
        int status = 0;
        for (;;) {
            pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child)
                break;
            if (done < 0) {
                status = -1;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                if (child > 0)
                    ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        allPassed = allPassed && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return allPassed;
}
