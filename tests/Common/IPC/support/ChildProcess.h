// A child program started with posix_spawn, its standard input and output connected to pipes, for tests
// that need real processes. Lines are read with a bounded wait; the destructor kills what still runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_stdin = input[1];
        m_stdout = output[0];
    }

    ~ChildProcess()
    {
        closeInput();
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout >= 0)
            ::close(m_stdout);
    }

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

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

    // The next line that satisfies the predicate (earlier lines are dropped), or none at the time-out.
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
            if (remaining.count() <= 0)
                return std::nullopt;
            pollfd fd{m_stdout, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(remaining.count())) <= 0)
                continue;
            char buffer[4096];
            ssize_t count = ::read(m_stdout, buffer, sizeof(buffer));
            if (count <= 0)
                return std::nullopt;  // the child closed its output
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

    void kill(int signal)
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, signal);
            waitpid(m_pid, nullptr, 0);
            m_exited = true;
        }
    }

    bool isRunning()
    {
        if (m_pid <= 0 || m_exited)
            return false;
        return waitpid(m_pid, nullptr, WNOHANG) == 0;
    }

    // The exit status, or none at the time-out.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 10);  // bounded wait for the child's end
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> takeBufferedLine()
    {
        auto end = m_buffer.find('\n');
        if (end == std::string::npos)
            return std::nullopt;
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    bool m_exited = false;
    std::string m_buffer;
    std::vector<std::string> m_passedOver;
};
