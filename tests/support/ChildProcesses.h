// Child processes for tests, in one place: a program started with posix_spawn (its input and output on
// pipes to the test, or in files, in a process group of its own), this test program started again for one
// of its tests, the wait until a pid is gone, and a body run in one or several forked children. Every wait
// is bounded (tests/support/WaitFor.h); a child still running when its object goes is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/WaitFor.h"

extern char** environ;

// A started program. Either constructed with its arguments (standard input and output on pipes, the
// test's environment or the one given) or default-constructed and start()ed with an environment and its
// streams in files (in a process group of its own, killed with its group).
class ChildProcess {
public:
    ChildProcess() = default;
    // Without an environment the child gets the test's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 std::optional<std::vector<std::string>> environment = std::nullopt)
    {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0)
            return;
        if (pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        auto argv = argumentVector(program, arguments);
        std::vector<char*> envp;
        if (environment) {
            for (auto& entry : *environment)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
        }
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environment ? envp.data() : environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_stdin = input[1];
        m_stdout = output[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        closeInput();
        killGroup();
        if (m_stdout >= 0)
            ::close(m_stdout);
    }

    // Where a start()ed program's standard streams go.
    struct Files {
        std::filesystem::path output;                // standard output, and errors unless `error` is given
        std::optional<std::filesystem::path> error;  // standard error apart from the output
        std::optional<std::filesystem::path> input;  // standard input; none reads /dev/null
        bool append = false;                         // after what an earlier run wrote instead of over it
    };

    // Starts the program with exactly the environment given, in a process group of its own; output (and
    // errors) go to outputFile, input comes from inputFile (or /dev/null).
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               std::vector<std::string> environment, const std::filesystem::path& outputFile,
               const std::optional<std::filesystem::path>& inputFile = std::nullopt)
    {
        return start(program, arguments, std::move(environment), Files{outputFile, std::nullopt, inputFile, false});
    }
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               std::vector<std::string> environment, const Files& files)
    {
        std::vector<std::string> storage = arguments;
        auto argv = argumentVector(program, storage);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const int writing = O_WRONLY | O_CREAT | (files.append ? O_APPEND : O_TRUNC);
        auto output = files.output.string();
        auto input = files.input ? files.input->string() : std::string("/dev/null");
        auto error = files.error ? files.error->string() : std::string();
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), writing, 0600);
        if (files.error)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error.c_str(), writing, 0600);
        else
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        m_exited = false;
        m_ownGroup = m_pid > 0;
        return m_pid > 0;
    }

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Pipes only.
    bool writeLine(const std::string& line)
    {
        std::string text = line + "\n";
        return m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void closeInput()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
    }
    // The next output line that satisfies the predicate (earlier lines are kept aside), or none at the
    // time-out or when the child closed its output.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& predicate,
                                           std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (auto line = takeBufferedLine()) {
                if (predicate(*line))
                    return line;
                m_passedOver.push_back(*line);
            }
            auto remaining =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (remaining.count() <= 0 || m_stdout < 0)
                return std::nullopt;
            pollfd fd{m_stdout, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(remaining.count())) <= 0)
                continue;  // the output's own bounded wait
            char buffer[4096];
            ssize_t count = ::read(m_stdout, buffer, sizeof(buffer));
            if (count <= 0)
                return std::nullopt;
            m_buffer.append(buffer, static_cast<size_t>(count));
        }
    }
    std::optional<std::string> waitForLineStartingWith(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        return waitForLine([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
    }
    // Like waitForLineStartingWith, but also finds a line that an earlier wait passed over (a
    // notification can arrive before the reply of the call that caused it). The line found is forgotten.
    std::optional<std::string> waitForLineSeenOrComing(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        for (auto it = m_passedOver.begin(); it != m_passedOver.end(); ++it) {
            if (it->rfind(prefix, 0) == 0) {
                std::string line = *it;
                m_passedOver.erase(it);
                return line;
            }
        }
        return waitForLineStartingWith(prefix, timeout);
    }

    // Sends the signal to the child alone; the child is not waited for (waitForExit does).
    void signal(int signal)
    {
        if (m_pid > 0 && !m_exited)
            ::kill(m_pid, signal);
    }
    // Sends the signal to the child alone and reaps it.
    void kill(int signal)
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, signal);
            reap();
        }
    }
    // SIGKILL to the child's group (its own group when start()ed, else the child alone) and reaps it.
    void killGroup()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_ownGroup ? -m_pid : m_pid, SIGKILL);
            reap();
        }
    }
    bool isRunning()
    {
        return m_pid > 0 && !waitForExit(std::chrono::milliseconds(0)).has_value();
    }
    // The exit status (128 + signal when killed), or none when it did not end in time.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        if (m_pid <= 0)
            return std::nullopt;
        if (m_exited)
            return m_status;
        const bool ended = waitFor(
            [&] {
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) != m_pid)
                    return false;
                record(status);
                return true;
            },
            timeout, std::chrono::milliseconds(10));
        return ended ? std::optional<int>(m_status) : std::nullopt;
    }

private:
    static std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        return argv;
    }
    void reap()
    {
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid)
            record(status);
        m_exited = true;
    }
    void record(int status)
    {
        m_exited = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::optional<std::string> takeBufferedLine()
    {
        auto end = m_buffer.find('\n');
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
    }

    pid_t m_pid = 0;
    bool m_ownGroup = false;
    bool m_exited = false;
    int m_status = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_buffer;
    std::vector<std::string> m_passedOver;
};

// True once no process has the pid any more (bounded); pids <= 0 are refused.
inline bool waitUntilGone(pid_t pid, std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return false;
    return waitFor([pid] { return ::kill(pid, 0) != 0; }, timeout, std::chrono::milliseconds(20));
}

// The environment of this test process with the entries given added (or replacing one of the same name).
inline std::vector<std::string> environmentWith(const std::vector<std::string>& additions)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        const auto name = text.substr(0, text.find('=') + 1);
        if (std::none_of(additions.begin(), additions.end(), [&](const std::string& added) { return added.starts_with(name); }))
            environment.emplace_back(text);
    }
    environment.insert(environment.end(), additions.begin(), additions.end());
    return environment;
}

// Starts this test program again to run only the named test, the other process of a test that needs two:
// started, not forked, because a fork of a process with running threads could inherit a lock one of them
// held. Its report and errors go to outputFile.
inline bool startThisTestProgram(ChildProcess& child, const std::string& testName, std::vector<std::string> environment,
                                 const std::filesystem::path& outputFile)
{
    return child.start(std::filesystem::read_symlink("/proc/self/exe").string(), {"--gtest_filter=" + testName},
                       std::move(environment), outputFile);
}

namespace childprocesses_detail {

// A forked child that runs the body and ends with its result (2 when it threw), without running the
// parent's destructors; the pid, or -1 when the fork failed.
inline pid_t forkRunning(const std::function<int()>& body)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 1;
        try {
            status = body();
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    return pid;
}

// The child's exit status (128 + signal when killed) once it ended, waiting until the deadline; a child
// still running then is killed (by its own pid, always > 0) and none is answered.
inline std::optional<int> reapBy(pid_t child, std::chrono::steady_clock::time_point deadline)
{
    int status = 0;
    bool failed = false;
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const bool ended = waitFor(
        [&] {
            pid_t done = ::waitpid(child, &status, WNOHANG);
            failed = done < 0;
            return done == child || failed;
        },
        std::max(remaining, std::chrono::milliseconds(0)));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    if (failed)
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace childprocesses_detail

// The exit status (128 + signal when killed) of a child this process started some other way, once it
// ended within `timeout`; a child still running then is killed and none is answered.
inline std::optional<int> waitForChildExit(pid_t child, std::chrono::steady_clock::duration timeout)
{
    if (child <= 0)
        return std::nullopt;
    return childprocesses_detail::reapBy(child, std::chrono::steady_clock::now() + timeout);
}

// Runs the body in one forked child and answers its exit status (128 + signal when killed), or none when
// it could not be forked or did not end within `timeout` (it is then killed). Only for a test process
// that runs no other thread: the child may allocate.
inline std::optional<int> runInChildProcess(const std::function<int()>& body,
                                            std::chrono::steady_clock::duration timeout = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const pid_t child = childprocesses_detail::forkRunning(body);
    if (child <= 0)
        return std::nullopt;
    return childprocesses_detail::reapBy(child, deadline);
}

// Runs a body in several child processes at once (fork), for tests of files that processes share. Each
// child runs body(index) and ends with its result as exit status, without running the parent's
// destructors. The parent waits at most `timeout`; a child still running then is killed (by its own pid,
// always > 0). True when every child ended with status 0.
inline bool runInChildProcesses(int count, const std::function<int(int index)>& body,
                                std::chrono::steady_clock::duration timeout = std::chrono::seconds(60))
{
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        pid_t pid = childprocesses_detail::forkRunning([&body, index] { return body(index); });
        if (pid > 0)
            children.push_back(pid);
    }
    bool allPassed = static_cast<int>(children.size()) == count;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (pid_t child : children)
        allPassed = childprocesses_detail::reapBy(child, deadline) == 0 && allPassed;
    return allPassed;
}
