// A child program with an explicit environment, its standard input, output and error on pipes: for the
// tests that run the real tool and the test application as separate processes. Reads are bounded in
// time; the destructor kills (by its own pid only) what still runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

class SpawnedProcess {
public:
    using Environment = std::map<std::string, std::string>;

    SpawnedProcess(const std::string& program, const std::vector<std::string>& arguments, const Environment& environment)
    {
        int input[2];
        int output[2];
        int error[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
        std::vector<std::string> argumentTexts{program};
        argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : argumentTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> environmentTexts;
        for (const auto& [name, value] : environment)
            environmentTexts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& text : environmentTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        ::close(error[1]);
        m_stdin = input[1];
        m_stdout = output[0];
        m_stderr = error[0];
    }

    ~SpawnedProcess()
    {
        closeInput();
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout >= 0)
            ::close(m_stdout);
        if (m_stderr >= 0)
            ::close(m_stderr);
    }

    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    bool started() const { return m_pid > 0; }

    bool write(const std::string& text)
    {
        return m_stdin >= 0 && ::write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    void closeInput()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        m_stdin = -1;
    }

    // Reads until standard output holds a line starting with the prefix, or the time-out.
    bool waitForOutputLine(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            size_t start = 0;
            while (start < m_out.size()) {
                size_t end = m_out.find('\n', start);
                if (end == std::string::npos)
                    break;
                if (m_out.compare(start, prefix.size(), prefix) == 0)
                    return true;
                start = end + 1;
            }
            if (!readSome(deadline))
                return false;
        }
        return false;
    }

    // Reads both outputs until the child ends; none at the time-out (the child is then killed).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_stdout >= 0 || m_stderr >= 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            readSome(deadline);
        }
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid)
            return std::nullopt;
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    const std::string& out() const { return m_out; }
    const std::string& err() const { return m_err; }

private:
    // One poll round; false when nothing more can come.
    bool readSome(std::chrono::steady_clock::time_point deadline)
    {
        pollfd fds[2] = {{m_stdout, POLLIN, 0}, {m_stderr, POLLIN, 0}};
        auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (remaining <= 0 || (m_stdout < 0 && m_stderr < 0))
            return false;
        if (::poll(fds, 2, static_cast<int>(remaining)) <= 0)
            return true;
        drain(fds[0], m_stdout, m_out);
        drain(fds[1], m_stderr, m_err);
        return true;
    }

    static void drain(const pollfd& fd, int& descriptor, std::string& into)
    {
        if (descriptor < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR)))
            return;
        char buffer[4096];
        ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
        if (count > 0) {
            into.append(buffer, static_cast<size_t>(count));
        } else {
            ::close(descriptor);
            descriptor = -1;
        }
    }

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    bool m_exited = false;
    std::string m_out;
    std::string m_err;
};
