#include "Services/DesktopSync/Lifecycle/DKDesktopSyncLifecycleManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DaemonProcess.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Process/ProcessDescriptor.h"
#include "Platform/Process/ProcessIdentity.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kKillWait = std::chrono::seconds(2);  // after SIGKILL, how long an instance may take to go

Error runFailed(const std::string& name, const std::string& reason)
{
    return Error::make(DKDesktopSyncLifecycleManager::kErrorDomain, -1, DKDesktopSyncLifecycleManager::kRunFailedMessage,
                       {{"exceptionInfo", {{"name", name}, {"reason", reason}}}});
}

// Whether the process runs the executable (also when the file was replaced since it started).
bool runsExecutable(const ProcessIdentity& identity, const std::filesystem::path& executable)
{
    std::error_code error;
    auto expected = std::filesystem::weakly_canonical(executable, error).string();
    if (error || identity.executable.empty())
        return false;
    return identity.executable == expected;
}

bool hasEnded(pid_t pid, unsigned long long startTime)
{
    auto identity = ProcessIdentity::of(pid);
    return !identity || identity->ended || identity->startTime != startTime;
}

bool waitForEnd(pid_t pid, unsigned long long startTime, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!hasEnded(pid, startTime)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace

std::shared_ptr<DKDesktopSyncLifecycleManager> DKDesktopSyncLifecycleManager::managerWithConfiguration(
    DKDesktopSyncLifecycleManagerConfiguration configuration)
{
    return std::shared_ptr<DKDesktopSyncLifecycleManager>(new DKDesktopSyncLifecycleManager(std::move(configuration)));
}

DKDesktopSyncLifecycleManager::DKDesktopSyncLifecycleManager(DKDesktopSyncLifecycleManagerConfiguration configuration)
    : m_configuration(std::move(configuration)), m_queue(DispatchQueue::createSerial(kQueueLabel)),
      m_nextRelaunchDelay(m_configuration.relaunchDelays.initial)
{
}

DKDesktopSyncLifecycleManager::~DKDesktopSyncLifecycleManager()
{
    // The engine it started (also one started again after a crash) ends with it: SIGTERM, the stop
    // grace, then SIGKILL, and it is waited for, so no engine outlives its manager.
    std::shared_ptr<DaemonProcess> process;
    {
        MutexLock lock(m_mutex);
        ++m_generation;
        m_isTerminating = true;
        process = m_dsTask;
    }
    if (process && process->isRunning())
        process->stop(m_configuration.stopGrace);
}

std::shared_ptr<Logger> DKDesktopSyncLifecycleManager::logger() const
{
    return m_configuration.logger ? m_configuration.logger : Logger::sharedLogger();
}

Expected<std::string> DKDesktopSyncLifecycleManager::launchPath() const
{
    std::filesystem::path path;
    if (m_configuration.enginePath) {
        path = *m_configuration.enginePath;
    } else if (const char* program = std::getenv(DKDesktopSyncLifecycleManagerConfiguration::kProgramEnvironmentVariable);
               program && *program) {
        path = program;
    } else {
        std::error_code error;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        path = executable.parent_path() / DKDesktopSyncLifecycleManagerConfiguration::kEngineProgramName;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || ::access(path.c_str(), X_OK) != 0)
        return makeUnexpected(runFailed("Cannot find Storage Service", "Cannot find storage service"));
    return path.string();
}

Expected<DKDesktopSyncRunTask> DKDesktopSyncLifecycleManager::generateRunTask() const
{
    bool debug = m_configuration.enableDebugMode && m_configuration.enableDebugMode();
    auto program = launchPath();
    if (!program)
        return makeUnexpected(program.error());
    if (!m_configuration.apiEndpoint || !m_configuration.notifyEndpoint)
        return makeUnexpected(runFailed("Missing endpoint", "No local endpoint could be made for the sync engine"));
    DKDesktopSyncRunTask task;
    task.program = *program;
    task.arguments = {"--user_agent",  m_configuration.userAgent,
                      "--api_endpoint", *m_configuration.apiEndpoint,
                      "--notify_endpoint", *m_configuration.notifyEndpoint,
                      "--client_id", m_configuration.clientId,
                      "--appdata_path", m_configuration.appDataPath.string(),
                      debug ? "-d" : ""};
    return task;
}

void DKDesktopSyncLifecycleManager::killExistingInstances()
{
    std::shared_ptr<DaemonProcess> previous;
    {
        MutexLock lock(m_mutex);
        ++m_generation;  // the previous instance's exit is not followed by a relaunch
        previous = m_dsTask;
    }
    if (previous && previous->isRunning())
        previous->stop(m_configuration.stopGrace);
    endStrayFromPidFile();
}

void DKDesktopSyncLifecycleManager::endStrayFromPidFile()
{
    if (!m_configuration.pidFile)
        return;
    auto text = readWholeFile(*m_configuration.pidFile);
    if (!text)
        return;
    std::istringstream fields(*text);
    long long pidValue = 0;
    unsigned long long startTime = 0;
    if (!(fields >> pidValue >> startTime) || pidValue <= 0 || pidValue == ::getpid())
        return;
    auto pid = static_cast<pid_t>(pidValue);
    auto program = launchPath();
    if (!program)
        return;
    int descriptor = openProcessDescriptor(pid);
    if (descriptor < 0)
        return;  // gone (or no way to hold on to it)
    // Checked after the descriptor was taken: from here the descriptor cannot reach another process.
    auto identity = ProcessIdentity::of(pid);
    bool ours = identity && !identity->ended && identity->startTime == startTime && identity->uid == ::getuid() &&
                runsExecutable(*identity, *program);
    if (ours) {
        logger()->info("Ending the sync engine left by an earlier launch", {{"pid", pidValue}});
        signalProcessDescriptor(descriptor, SIGTERM);
        if (!waitForEnd(pid, startTime, m_configuration.stopGrace)) {
            signalProcessDescriptor(descriptor, SIGKILL);
            if (!waitForEnd(pid, startTime, kKillWait))
                logger()->error("The sync engine left by an earlier launch did not end", {{"pid", pidValue}});
        }
    }
    ::close(descriptor);
}

void DKDesktopSyncLifecycleManager::writePidFile(pid_t pid) const
{
    if (!m_configuration.pidFile)
        return;
    auto identity = ProcessIdentity::of(pid);
    if (!identity)
        return;  // it has already gone
    auto text = std::to_string(pid) + " " + std::to_string(identity->startTime) + "\n";
    if (auto written = writeFileAtomically(*m_configuration.pidFile, text, 0600); !written)
        logger()->error("Cannot write the sync engine's pid file", {{"error", written.error().description()}});
}

Status DKDesktopSyncLifecycleManager::run()
{
    MutexLock launching(m_launchMutex);
    killExistingInstances();
    {
        MutexLock lock(m_mutex);
        m_isTerminating = false;
    }
    return launch();
}

Status DKDesktopSyncLifecycleManager::launch()
{
    auto task = generateRunTask();
    if (!task)
        return makeUnexpected(task.error());
    std::error_code error;
    std::filesystem::create_directories(m_configuration.appDataPath, error);
    std::filesystem::permissions(m_configuration.appDataPath, std::filesystem::perms::owner_all, error);

    unsigned long generation;
    {
        MutexLock lock(m_mutex);
        generation = ++m_generation;
        m_launchedAt = std::chrono::steady_clock::now();  // before the start: an instant exit reads it
    }
    std::weak_ptr<DKDesktopSyncLifecycleManager> weakSelf = weak_from_this();
    auto launched = DaemonProcess::launch(task->program, task->arguments, [weakSelf, generation](const ProcessTermination&) {
        if (auto self = weakSelf.lock())
            self->engineEnded(generation);
    });
    if (!launched)
        return makeUnexpected(runFailed("Cannot start the sync engine", launched.error().description()));
    auto process = *launched;
    bool stopped;
    {
        MutexLock lock(m_mutex);
        m_dsTask = process;
        // A stop that came while it started (a relaunch racing the application's quit): it ends at once.
        stopped = generation != m_generation || m_isTerminating;
    }
    writePidFile(process->pid());
    if (stopped) {
        process->stop(m_configuration.stopGrace);
        return makeUnexpected(runFailed("Sync engine stopped", "The sync engine was stopped while it started"));
    }
    if (!process->isRunning())
        return makeUnexpected(runFailed("Sync engine ended", "The sync engine ended right after its start"));
    return {};
}

void DKDesktopSyncLifecycleManager::engineEnded(unsigned long generation)
{
    const auto endedAt = std::chrono::steady_clock::now();
    std::chrono::milliseconds delay{0};
    bool relaunching;
    std::function<void()> endedHandler;
    {
        MutexLock lock(m_mutex);
        if (generation != m_generation)
            return;  // stopped on purpose, or replaced by a newer launch
        endedHandler = m_endedHandler;
        relaunching = !m_isTerminating;
        if (relaunching) {
            const auto& delays = m_configuration.relaunchDelays;
            if (endedAt - m_launchedAt >= delays.resetAfter)
                m_nextRelaunchDelay = delays.initial;
            delay = m_nextRelaunchDelay;
            m_nextRelaunchDelay = std::min(delays.maximum, m_nextRelaunchDelay * 2);
        }
    }
    // Before the relaunch is scheduled: what the handler ends (a request to this engine) cannot reach
    // the next one.
    if (endedHandler)
        endedHandler();
    if (!relaunching)
        return;
    logger()->warning(kRelaunchMessage, {{"relaunchDelayMilliseconds", delay.count()}});
    std::weak_ptr<DKDesktopSyncLifecycleManager> weakSelf = weak_from_this();
    auto remaining = std::max<std::chrono::steady_clock::duration>(endedAt + delay - std::chrono::steady_clock::now(),
                                                                  std::chrono::steady_clock::duration::zero());
    m_queue->after(remaining, [weakSelf, generation] {
        if (auto self = weakSelf.lock())
            self->relaunch(generation);
    });
}

void DKDesktopSyncLifecycleManager::relaunch(unsigned long generation)
{
    MutexLock launching(m_launchMutex);
    std::function<void()> handler;
    {
        MutexLock lock(m_mutex);
        if (generation != m_generation || m_isTerminating)
            return;  // a launch or a stop came during the wait
        handler = m_relaunchHandler;
    }
    // The ended engine is stopped already; only a stray is looked for.
    endStrayFromPidFile();
    auto launched = launch();
    launching.unlock();
    if (!launched) {
        logger()->warning(kRelaunchFailedMessage, {{"rerunError", launched.error().description()}});
        return;
    }
    if (handler)
        handler();
}

Status DKDesktopSyncLifecycleManager::terminate() { return endWithSignal(SIGTERM); }

Status DKDesktopSyncLifecycleManager::kill() { return endWithSignal(SIGKILL); }

Status DKDesktopSyncLifecycleManager::endWithSignal(int signal)
{
    std::shared_ptr<DaemonProcess> process;
    {
        MutexLock lock(m_mutex);
        // Its end is not followed by a relaunch, and a relaunch already waiting (the engine ended by
        // itself) does not come either.
        ++m_generation;
        process = m_dsTask;
        if (!process || !process->isRunning())
            return makeUnexpected(Error::make(kErrorDomain, -1, kNotRunningMessage));
    }
    process->signal(signal);
    return {};
}

Status DKDesktopSyncLifecycleManager::restart()
{
    if (auto stopped = terminate(); !stopped)
        return stopped;
    return run();
}

bool DKDesktopSyncLifecycleManager::isUpAndRunning() const
{
    MutexLock lock(m_mutex);
    return m_dsTask && m_dsTask->isRunning();
}

bool DKDesktopSyncLifecycleManager::isTerminating() const
{
    MutexLock lock(m_mutex);
    return m_isTerminating;
}

void DKDesktopSyncLifecycleManager::setIsTerminating(bool terminating)
{
    MutexLock lock(m_mutex);
    m_isTerminating = terminating;
}

bool DKDesktopSyncLifecycleManager::waitUntilEnded(std::chrono::milliseconds limit)
{
    std::shared_ptr<DaemonProcess> process;
    {
        MutexLock lock(m_mutex);
        process = m_dsTask;
    }
    return !process || process->waitForExit(limit).has_value();
}

std::optional<pid_t> DKDesktopSyncLifecycleManager::enginePid() const
{
    MutexLock lock(m_mutex);
    if (!m_dsTask || !m_dsTask->isRunning())
        return std::nullopt;
    return m_dsTask->pid();
}

void DKDesktopSyncLifecycleManager::setRelaunchHandler(std::function<void()> handler)
{
    MutexLock lock(m_mutex);
    m_relaunchHandler = std::move(handler);
}

void DKDesktopSyncLifecycleManager::setEndedHandler(std::function<void()> handler)
{
    MutexLock lock(m_mutex);
    m_endedHandler = std::move(handler);
}
