// posix_spawn and a waitpid watcher per child.
#include "Components/DriveOperationCoordinators/DaemonProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include "Platform/FileSystem/PosixError.h"

extern char** environ;

Expected<std::shared_ptr<DaemonProcess>> DaemonProcess::launch(const std::string& program,
                                                               const std::vector<std::string>& arguments,
                                                               TerminationHandler handler)
{
    std::vector<std::string> storage;
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int result = program.find('/') == std::string::npos
                     ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0 || pid <= 0) {
        auto error = Error::make(kPOSIXErrorDomain, result ? result : EINVAL, "Could not start " + program);
        error.userInfo["program"] = program;
        return makeUnexpected(error);
    }
    auto process = std::shared_ptr<DaemonProcess>(new DaemonProcess(pid, std::move(handler)));
    // The watcher keeps the object alive until the child has ended and its handler has run, so dropping
    // the last outside reference (even under a lock the handler takes) never waits for the handler. The
    // object's release joins it, or hands it to the next start or the exit when it runs on the watcher.
    process->m_watcher.start([process] { process->watch(); });
    return process;
}

DaemonProcess::DaemonProcess(pid_t pid, TerminationHandler handler) : m_pid(pid), m_handler(std::move(handler)) {}

DaemonProcess::~DaemonProcess() = default;

void DaemonProcess::watch()
{
    pthread_setname_np(pthread_self(), kWatcherThreadName);  // for ps, top and debuggers
    // Observe the end without reaping, record it, and reap under the lock: signal() never sees a pid that
    // was already reaped (and so could belong to another process).
    siginfo_t info{};
    int result;
    do {
        result = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    ProcessTermination termination;
    if (result == 0 && (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED))
        termination.signal = info.si_status;
    else if (result == 0 && info.si_code == CLD_EXITED)
        termination.exitStatus = info.si_status;
    else
        termination.exitStatus = -1;
    TerminationHandler handler;
    {
        MutexLock lock(m_mutex);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_termination = termination;
        handler = std::move(m_handler);
        m_handler = nullptr;
    }
    m_ended.notify_all();
    if (handler)
        handler(termination);
}

bool DaemonProcess::isRunning() const
{
    MutexLock lock(m_mutex);
    return !m_termination.has_value();
}

void DaemonProcess::signal(int signalNumber)
{
    MutexLock lock(m_mutex);
    // Once reaped, the pid may belong to another process: never signal it then.
    if (m_termination || m_pid <= 0)
        return;
    ::kill(m_pid, signalNumber);
}

std::optional<ProcessTermination> DaemonProcess::waitForExit(std::chrono::milliseconds limit)
{
    MutexLock lock(m_mutex);
    m_ended.wait_for(lock, limit, [&]() REQUIRES(m_mutex) { return m_termination.has_value(); });
    return m_termination;
}

void DaemonProcess::stop(std::chrono::milliseconds grace)
{
    signal(SIGTERM);
    if (waitForExit(grace))
        return;
    signal(SIGKILL);
    (void)waitForExit(std::chrono::seconds(5));
}
