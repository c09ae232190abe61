/*
 * Starts a program with posix_spawn, gathers its two output streams through pipes and reports how
 * it ended. run prepares the file actions and attributes, spawns, closes its own write ends and
 * then polls both pipes and a process descriptor in one loop, so a child that fills one pipe is
 * not left stuck while the other is read. drain empties a pipe, and reap turns the wait status
 * into the result. The loop ends when both pipes are closed and the child is reaped, at the
 * deadline, or when poll fails.
 */
#include "Platform/Process/ProcessRunner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/FileSystem/PosixError.h"
#include "Platform/Process/ProcessDescriptor.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

bool makePipe(Pipe& pipe)
{
    int fds[2];
    // Close-on-exec keeps these ends out of programs that other threads start meanwhile; a write
    // end held there would delay end of file. dup2 leaves the flag off the child's copies.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return true;
}

// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// Reads what is available; answers false at end of file (or a read error, which ends the stream too).
bool drain(int fd, std::string& into)
{
    char buffer[16 * 1024];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // The descriptor must be non-blocking: EAGAIN then means empty for now, with a writer
        // still there. A blocking read would stall the loop and its deadline.
        if (count < 0 && errno == EAGAIN)
            return true;
        return false;
    }
}

void fillStatus(int waitStatus, ProcessResult& result)
{
    if (WIFEXITED(waitStatus)) {
        result.exitStatus = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        // SIGKILL is 9, so it gives 137. A program that itself exits with 137 leaves
        // terminationSignal unset, which tells the two apart.
        result.terminationSignal = WTERMSIG(waitStatus);
        result.exitStatus = 128 + WTERMSIG(waitStatus);
    }
}

bool reap(pid_t pid, int options, ProcessResult& result)
{
    int status = 0;
    while (true) {
        pid_t answer = ::waitpid(pid, &status, options);
        if (answer == pid) {
            fillStatus(status, result);
            return true;
        }
        if (answer < 0 && errno == EINTR)
            continue;
        return false;  // still running (WNOHANG), or not our child any more
    }
}

}  // namespace

Expected<ProcessResult> ProcessRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                                           const ProcessOptions& options)
{
    auto startError = [&](int code) { return makeUnexpected(posixError(code, {{"program", program}})); };

    Pipe out;
    Pipe err;
    if (!makePipe(out) || !makePipe(err))
        return startError(errno);

    SpawnSetup setup;
    // The child carries these actions out in the order they are added: the pipes must be on 1 and
    // 2 before everything above is closed.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), STDERR_FILENO);
    // Descriptors opened elsewhere in this process without close-on-exec must not reach the program.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // The folder changes before the exec, so a relative program path with a slash is looked up in
    // the new folder.
    if (options.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory->c_str());

    // Blocked and ignored signals are inherited through exec, so the mask is emptied and the
    // handling reset for the child.
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&setup.attributes, &emptyMask);
    posix_spawnattr_setsigdefault(&setup.attributes, &allSignals);
    // Group 0 makes the child's own pid its group id, which kill(-pid) below depends on.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    // Both calls return the error number instead of setting errno.
    int spawnResult = searchPath
                          ? ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
                          : ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    // As long as this process kept a write end open, its reads would not reach end of file.
    out.write.reset();
    err.write.reset();
    if (spawnResult != 0)
        return startError(spawnResult);

    const std::optional<Clock::time_point> deadline =
        options.timeout ? std::optional(Clock::now() + *options.timeout) : std::nullopt;

    ::fcntl(out.read.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(err.read.get(), F_SETFL, O_NONBLOCK);
    FileDescriptor pidDescriptor(openProcessDescriptor(pid));

    ProcessResult result;
    bool outOpen = true;
    bool errOpen = true;
    bool exited = false;
    // A program the child left running can hold a pipe open, so the loop may go on after the
    // child's own exit.
    while (outOpen || errOpen || !exited) {
        int waitMs = -1;
        if (deadline) {
            // Rounded up: 0.3 ms left gives a wait of 1 ms, where rounding down would give 0 and
            // end the run early.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                result.timedOut = true;
                break;
            }
            // Long waits are cut to a minute so that they fit poll's int; the next round works out
            // what is left.
            waitMs = static_cast<int>(std::min<long long>(left.count(), 60'000));
        }
        std::array<pollfd, 3> fds{};
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1, pidIndex = -1;
        if (outOpen) {
            outIndex = static_cast<int>(count);
            fds[count++] = {out.read.get(), POLLIN, 0};
        }
        if (errOpen) {
            errIndex = static_cast<int>(count);
            fds[count++] = {err.read.get(), POLLIN, 0};
        }
        if (!exited && pidDescriptor.get() >= 0) {
            pidIndex = static_cast<int>(count);
            fds[count++] = {pidDescriptor.get(), POLLIN, 0};
        }
        if (count == 0) {
            // No process descriptor on this kernel: both pipes are closed, look for the exit now and then.
            exited = reap(pid, WNOHANG, result);
            if (!exited)
                ::poll(nullptr, 0, deadline ? std::min(waitMs, 10) : 10);
            continue;
        }
        int ready = ::poll(fds.data(), count, waitMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        // Tests for any event, since a closed pipe may report POLLHUP without POLLIN; drain then
        // finds the end.
        if (outIndex >= 0 && fds[outIndex].revents != 0)
            outOpen = drain(out.read.get(), result.standardOutput);
        if (errIndex >= 0 && fds[errIndex].revents != 0)
            errOpen = drain(err.read.get(), result.standardError);
        // A readable process descriptor means the child has ended, so this wait needs no WNOHANG.
        if (pidIndex >= 0 && fds[pidIndex].revents != 0)
            exited = reap(pid, 0, result);
    }

    if (result.timedOut || !exited) {
        // Time-out (or a failed poll): end the whole group, including programs the child started that
        // still hold the output pipes. A group id is not reused while any member lives, so this reaches
        // only our processes even when the child itself has been reaped.
        ::kill(-pid, SIGKILL);
    }
    // The group kill misses a child that moved to another group, so it is also killed by pid
    // before the blocking wait.
    if (!exited) {
        ::kill(pid, SIGKILL);
        reap(pid, 0, result);
        // A child that ended by itself right at the deadline is still reported as killed, with
        // status 137. One reaped earlier, whose offspring kept a pipe open, keeps its real status
        // beside timedOut.
        if (result.timedOut && !result.terminationSignal) {
            result.terminationSignal = SIGKILL;
            result.exitStatus = 128 + SIGKILL;
        }
    }
    return result;
}
