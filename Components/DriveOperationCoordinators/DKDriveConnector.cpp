// Connection and disconnection of drives through their daemons.
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"

#include <algorithm>
#include <csignal>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/Logger/Logger.h"
#include "Platform/Process/ProcessLockFile.h"

namespace {

// After SIGKILL, how long a daemon left from before may take to let go of its lock.
constexpr auto kOrphanKillWait = std::chrono::seconds(5);

std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

Error connectorError(int code, const std::string& message)
{
    return Error::make(DKDriveConnector::kErrorDomain, code, message);
}

}  // namespace

// Runs the body unless the gate is closed, and returns whether it ran. The thread is entered in
// m_inside first and the body then runs without the gate's lock, so several threads can be inside
// together and a body may enter the gate again.
bool DKDriveConnector::Gate::run(const std::function<void()>& body)
{
    auto me = std::this_thread::get_id();
    {
        MutexLock lock(m_mutex);
        if (m_closed)
            return false;
        m_inside.push_back(me);
    }
    // The destructor signs the thread off even when the body throws; otherwise close would wait
    // forever. It removes a single entry, so a thread that entered twice still counts as inside
    // until its outer call ends.
    struct Leave {
        Gate& gate;
        std::thread::id me;
        ~Leave()
        {
            {
                MutexLock lock(gate.m_mutex);
                gate.m_inside.erase(std::find(gate.m_inside.begin(), gate.m_inside.end(), me));
            }
            gate.m_left.notify_all();
        }
    } leave{*this, me};
    body();
    return true;
}

// Refuses new bodies from now on, then waits until the ones running on other threads have left.
// When it returns, no other thread is using the connector through a gated callback.
void DKDriveConnector::Gate::close()
{
    auto me = std::this_thread::get_id();
    MutexLock lock(m_mutex);
    m_closed = true;
    // A call inside may drop the owner's last reference itself; it does not wait for itself.
    m_left.wait(lock, [&]() REQUIRES(m_mutex) { return std::all_of(m_inside.begin(), m_inside.end(), [&](auto id) { return id == me; }); });
}

// Wraps a callback that may fire after the connector is gone. The raw pointer is used only inside
// Gate::run, and a closed gate skips the body, so the pointer is not followed once shutDown has
// closed the gate. Timers, process end handlers and the identifiers update all go through this
// wrapper.
template <typename... Arguments>
std::function<void(Arguments...)> DKDriveConnector::gated(std::type_identity_t<std::function<void(DKDriveConnector&, Arguments...)>> body)
{
    return [gate = m_gate, self = this, body = std::move(body)](Arguments... arguments) {
        gate->run([&] { body(*self, arguments...); });
    };
}

std::shared_ptr<DKDriveConnector> DKDriveConnector::create(Collaborators collaborators)
{
    return std::shared_ptr<DKDriveConnector>(new DKDriveConnector(std::move(collaborators)));
}

DKDriveConnector::DKDriveConnector(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_mountTable(m_collaborators.mountTable ? m_collaborators.mountTable : std::make_shared<MountTable>())
{
}

DKDriveConnector::~DKDriveConnector()
{
    shutDown();
}

void DKDriveConnector::shutDown()
{
    // The gate is closed before m_lock is taken: a running callback may need m_lock to finish, and
    // waiting for it with the lock held would block both. From here on timers and process ends
    // answer nothing, so the requests still waiting have to be answered below.
    m_gate->close();
    std::map<std::string, RunningTask> tasks;
    std::map<std::string, Pending> pending;
    {
        RecursiveMutexLock lock(m_lock);
        m_shutDown = true;
        tasks.swap(m_runningTasks);
        pending.swap(m_connectCompletions);
        // Both tables use the drive's ID as key, and emplace drops an entry whose key exists. The
        // prefix keeps both: a drive "A" waiting in each table gives "A" and "disconnect:A", and
        // both callers are answered.
        for (auto& entry : m_disconnectCompletions)
            pending.emplace("disconnect:" + entry.first, std::move(entry.second));
        m_disconnectCompletions.clear();
    }
    // The processes are stopped after m_lock was released, since stopping may take up to the grace
    // time. The tables are empty by then, so a second call finds nothing to do.
    for (auto& [id, task] : tasks)
        task.process->stop(m_collaborators.limits.stopGrace);
    for (auto& [id, entry] : pending)
        if (entry.completion) {
            auto completion = entry.completion;
            m_collaborators.callbackQueue->async(
                [completion] { completion(false, nullptr, connectorError(daemonEnded, "the connector was shut down")); });
        }
}

// Completions are queued, not called directly, so this may be used with m_lock held: the caller's
// code does not run inside the lock. A missing completion is ignored.
void DKDriveConnector::deliver(const Completion& completion, const std::shared_ptr<Drive>& drive, bool success,
                               std::optional<Error> error)
{
    if (!completion)
        return;
    m_collaborators.callbackQueue->async([completion, drive, success, error] { completion(success, drive, error); });
}

// Files a request under the next generation number; the caller must hold m_lock. Both tables draw
// from the same counter. If a first connect gets 7 and a second one for the same drive gets 8, the
// timer and the process end of 7 see 8 in the table and leave it alone. An entry is stored even
// without a completion, because its presence alone marks the drive as busy.
std::uint64_t DKDriveConnector::storeLocked(std::map<std::string, Pending>& table, const std::string& driveId,
                                            Completion completion)
{
    auto generation = ++m_generation;
    auto found = table.find(driveId);
    if (found != table.end() && found->second.completion) {
        // The replaced request is still answered, once, with failure.
        auto replacedCompletion = found->second.completion;
        m_collaborators.callbackQueue->async([replacedCompletion] {
            replacedCompletion(false, nullptr, connectorError(replaced, "replaced by a newer request for the drive"));
        });
    }
    table[driveId] = Pending{std::move(completion), generation};
    return generation;
}

// Removes the waiting request under the lock and delivers its result, so of several outcomes that
// race, such as a report, a timer and a process end, only the first one reaches the caller. With a
// generation the entry must match it: 7 does not answer a request numbered 8. Without one,
// whichever request is waiting is answered. Returns false when there was nothing to answer.
bool DKDriveConnector::answer(std::map<std::string, Pending>& table, const std::shared_ptr<Drive>& drive, bool success,
                              std::optional<Error> error, std::optional<std::uint64_t> generation)
{
    Completion completion;
    {
        RecursiveMutexLock lock(m_lock);
        auto found = table.find(drive->driveID());
        if (found == table.end() || (generation && found->second.generation != *generation))
            return false;
        completion = std::move(found->second.completion);
        table.erase(found);
    }
    deliver(completion, drive, success, std::move(error));
    return true;
}

// The timer is not cancelled when its request is answered early. The action therefore has to check
// the generation, directly or through answer, before it changes anything.
void DKDriveConnector::armTimer(std::chrono::milliseconds limit, std::function<void(DKDriveConnector&)> action)
{
    DispatchQueue::global()->after(limit, gated<>(std::move(action)));
}

// This turns false as soon as the daemon's report is taken up, which is before the sync engine has
// confirmed the mount.
bool DKDriveConnector::isConnecting(const std::string& driveId) const
{
    RecursiveMutexLock lock(m_lock);
    return m_connectCompletions.contains(driveId);
}

// The caller gets its own reference, so it can stop the process after the table entry was erased
// and the lock released.
std::shared_ptr<DaemonProcess> DKDriveConnector::runningTask(const std::string& driveId) const
{
    RecursiveMutexLock lock(m_lock);
    auto found = m_runningTasks.find(driveId);
    return found == m_runningTasks.end() ? nullptr : found->second.process;
}

// The request passes through several steps: clean up what is left of the drive, store the
// completion, arm the time limit, update the identifiers, start the daemon. Success is not decided
// here; it comes with status 0 in drivesStatusChanged.
void DKDriveConnector::connect(const std::shared_ptr<Drive>& drive, Completion completion)
{
    if (m_collaborators.testModeEnabled) {
        deliver(completion, drive, true, std::nullopt);
        return;
    }
    std::uint64_t generation;
    {
        RecursiveMutexLock lock(m_lock);
        if (m_shutDown) {
            deliver(completion, drive, false, connectorError(daemonNotStarted, "the connector was shut down"));
            return;
        }
        // Clean-up comes before the new request is stored, so whatever it ends belongs to an
        // earlier generation. It can wait for processes while m_lock is held, and the caller and
        // other users of the lock wait with it.
        cleanupOldFilesystemIfNeeded(drive);
        generation = storeLocked(m_connectCompletions, drive->driveID(), std::move(completion));
    }
    armTimer(m_collaborators.limits.connect, [drive, generation](DKDriveConnector& self) {
        std::shared_ptr<DaemonProcess> process;
        {
            RecursiveMutexLock lock(self.m_lock);
            auto pending = self.m_connectCompletions.find(drive->driveID());
            if (pending == self.m_connectCompletions.end() || pending->second.generation != generation)
                return;
            process = self.runningTask(drive->driveID());
        }
        logger()->error("Connecting drive timed out", {{"drivename", drive->driveName}});
        // The request is answered before the daemon is stopped. In the other order the daemon's
        // end could reach driveDidTerminate first, and the caller would be told that the daemon
        // ended instead of that the time ran out.
        self.answer(self.m_connectCompletions, drive, false, connectorError(timedOut, "the daemon did not mount in time"),
                    generation);
        if (process)
            process->stop(self.m_collaborators.limits.stopGrace);
    });
    // A failed identifiers update is only logged; the daemon is started all the same. Without an
    // updater this runs at once on the caller's thread.
    auto start = gated<Status>([drive, generation](DKDriveConnector& self, Status updated) {
        if (!updated)
            logger()->error("Updating workgroup before connection failed",
                            {{"error", errorMessage(updated.error())}, {"drivename", drive->driveName}});
        self.startDaemon(drive, generation);
    });
    if (!m_collaborators.identifiersUpdater) {
        start({});
        return;
    }
    m_collaborators.identifiersUpdater->updateIdentifiers(drive, start);
}

void DKDriveConnector::startDaemon(const std::shared_ptr<Drive>& drive, std::uint64_t generation)
{
    // The lock is held from the check until the process is recorded. A daemon that exits at once
    // has its end handled on another thread, which waits for this lock in driveDidTerminate and
    // then finds the entry; without that it would be taken for an outdated daemon.
    RecursiveMutexLock lock(m_lock);
    auto pending = m_connectCompletions.find(drive->driveID());
    if (pending == m_connectCompletions.end() || pending->second.generation != generation)
        return;  // answered already (time limit) or replaced: start nothing for it
    auto task = m_collaborators.tasksFactory->connectTask(*drive);
    auto launched = DaemonProcess::launch(
        task.program, task.arguments,
        gated<const ProcessTermination&>([drive, generation](DKDriveConnector& self, const ProcessTermination& end) {
            logger()->info("Task was terminated", {{"reason", end.endedBySignal() ? "Uncaught Signal" : "Exit"}});
            self.driveDidTerminate(drive, end, generation);
        }));
    if (!launched) {
        logger()->error("Connecting drive failed", {{"error", errorMessage(launched.error())}, {"drivename", drive->driveName}});
        answer(m_connectCompletions, drive, false,
               Error::wrapping(kErrorDomain, daemonNotStarted, "the daemon could not be started", launched.error()),
               generation);
        return;
    }
    // The task carries the generation of its connect request, which lets its end be matched to
    // exactly that request.
    m_runningTasks[drive->driveID()] = RunningTask{*launched, generation};
}

void DKDriveConnector::cleanupOldFilesystemIfNeeded(const std::shared_ptr<Drive>& drive)
{
    // connect already holds this lock when it calls here, which is why the lock has to be
    // recursive.
    RecursiveMutexLock lock(m_lock);
    auto found = m_runningTasks.find(drive->driveID());
    if (found != m_runningTasks.end()) {
        auto process = found->second.process;
        process->stop(m_collaborators.limits.stopGrace);
        // With the entry gone, the late end report of the stopped process counts as outdated and
        // does not touch the drive's state.
        m_runningTasks.erase(drive->driveID());
    }
    // A daemon of the drive left from before (its parent, an earlier run of the application, is gone)
    // still holds the drive's databases and mount: it is ended before another one starts. It is found by
    // the lock it holds, never by its process name.
    if (m_collaborators.daemonLockFile) {
        if (auto lockFile = m_collaborators.daemonLockFile(*drive)) {
            if (auto holder = ProcessLockFile::holder(*lockFile)) {
                logger()->info("Ending the drive's daemon left from before", {{"drivename", drive->driveName}, {"pid", *holder}});
                // The holder gets the usual grace time and then up to five more seconds. If it
                // still does not end, this is logged and the connection goes on.
                if (!ProcessLockFile::endHolder(*lockFile, m_collaborators.limits.stopGrace, kOrphanKillWait))
                    logger()->error("The drive's daemon left from before did not end", {{"drivename", drive->driveName}});
            }
        }
    }
    // A stale mount of the drive (a daemon that died) is cleared only when the mount table shows a FUSE
    // file system at exactly that path; nothing else is ever unmounted.
    if (m_mountTable->isFuseMountAt(drive->mountPoint))
        (void)runUnmountToolAndWait(drive);
}

// Blocks the caller until the unmount tool has ended or its time limit has passed. Returns true
// only for a tool that ended by itself with status 0.
bool DKDriveConnector::runUnmountToolAndWait(const std::shared_ptr<Drive>& drive)
{
    auto task = m_collaborators.tasksFactory->forceUnmountTask(*drive);
    auto launched = DaemonProcess::launch(task.program, task.arguments, nullptr);
    if (!launched) {
        logger()->error("Force unmount when cleaning file system failed",
                        {{"error", errorMessage(launched.error())}, {"drivename", drive->driveName}});
        return false;
    }
    auto end = (*launched)->waitForExit(m_collaborators.limits.unmountTool);
    if (!end) {
        (*launched)->stop(m_collaborators.limits.stopGrace);
        return false;
    }
    // The exit status may be absent, and an absent value does not equal 0, so a tool ended by a
    // signal counts as failed, as does one that exits with 1.
    return end->exitStatus == 0;
}

// Entry point for the daemons' reports. The drive is looked up by its UUID; the name serves only
// the log. Codes 0 and 1 end a connect, 2 and 3 a disconnect, 4 forces the drive off, and other
// codes are ignored.
void DKDriveConnector::drivesStatusChanged(std::uint64_t status, const nlohmann::json& params)
{
    // Parameters that are not an object, a missing key and a value that is not a string all give
    // an empty text, so {"driveUUID": 5} ends as "drive not found" instead of throwing.
    auto text = [&](const char* key) {
        auto found = params.is_object() ? params.find(key) : params.end();
        return params.is_object() && found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    auto driveUUID = text("driveUUID");
    auto drive = driveUUID.empty() ? nullptr : m_collaborators.drivesService->loadedDrive(driveUUID);
    if (!drive) {
        logger()->error("Could not finish operation - drive not found in DrivesService.", {{"driveName", text("driveName")}});
        return;
    }
    switch (status) {
    case 0: driveDidConnect(drive); break;
    case 1: failedConnectingDrive(drive); break;
    case 2: driveDidDisconnect(drive); break;
    case 3: failedDisconnectingDrive(drive); break;
    case 4:
        forceDisconnect(drive, [name = drive->driveName](bool, std::shared_ptr<Drive>, std::optional<Error>) {
            logger()->info("Drive disconnected due to authentication issues", {{"driveName", name}});
        });
        break;
    default: break;
    }
}

void DKDriveConnector::driveDidConnect(const std::shared_ptr<Drive>& drive)
{
    // Stays without a completion if nobody is waiting, for example when the time limit was reached
    // first. The mount is then still recorded and passed to the sync engine.
    Pending pending;
    {
        RecursiveMutexLock lock(m_lock);
        auto found = m_connectCompletions.find(drive->driveID());
        if (found != m_connectCompletions.end()) {
            pending = std::move(found->second);
            m_connectCompletions.erase(found);
        }
    }
    if (m_collaborators.userDrivesPreferences)
        m_collaborators.userDrivesPreferences->setShouldReconnect(true, *drive);
    // The callbacks below take copies of the queue and the completion and leave the connector out,
    // so they need no gate and can still answer after it is gone.
    auto queue = m_collaborators.callbackQueue;
    auto completion = pending.completion;
    m_collaborators.drivesService->mountDrive(
        drive,
        [queue, completion, drive](const nlohmann::json&) {
            logger()->debug("Drive mounted.", {{"drivename", drive->driveName}});
            if (completion)
                queue->async([completion, drive] { completion(true, drive, std::nullopt); });
        },
        [queue, completion, drive](const Error& error) {
            logger()->error("Drive mount error", {{"error", error.description()}, {"drivename", drive->driveName}});
            // The mount is recorded either way; only the sync engine's refusal is reported.
            if (completion)
                queue->async([completion, drive, error] { completion(false, drive, error); });
        });
}

void DKDriveConnector::failedConnectingDrive(const std::shared_ptr<Drive>& drive)
{
    // No generation is given because the report carries none; it goes to whichever connect is
    // waiting for the drive.
    answer(m_connectCompletions, drive, false, connectorError(mountFailed, "the daemon could not mount the drive"));
}

void DKDriveConnector::disconnect(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, bool shouldReconnect,
                                  Completion completion)
{
    {
        RecursiveMutexLock lock(m_lock);
        // Both marks are set before the daemon is told to unmount, since its report can arrive on
        // another thread straight away and is handled according to them.
        if (shouldReconnect)
            m_drivesToReconnect.insert(drive->driveID());
        if (forceIfNeeded)
            m_drivesToForceUnmount.insert(drive->driveID());
    }
    if (m_collaborators.testModeEnabled) {
        deliver(completion, drive, true, std::nullopt);
        return;
    }
    // Either source is enough to treat the drive as mounted. If neither says so, the caller gets
    // success at once and no message is sent.
    bool mounted = drive->mountStatus || m_collaborators.drivesService->isDriveMounted(drive->driveID());
    if (!mounted) {
        deliver(completion, drive, true, std::nullopt);
        return;
    }
    std::uint64_t generation;
    {
        RecursiveMutexLock lock(m_lock);
        // Stored before the notification goes out; a quick report would otherwise find no
        // completion to answer.
        generation = storeLocked(m_disconnectCompletions, drive->driveID(), std::move(completion));
    }
    if (m_collaborators.server) {
        auto notification = DKIPCTransportGenericNotification::notificationWithName(
            "filesystem_info",
            {{"name", "unmount"}, {"driveName", drive->driveName}, {"sender", "com.orvane.drive.fs.notification"}});
        m_collaborators.server->publishNotification(*notification);
    }
    armTimer(m_collaborators.limits.disconnect, [drive, generation](DKDriveConnector& self) {
        bool force = false;
        {
            RecursiveMutexLock lock(self.m_lock);
            auto pending = self.m_disconnectCompletions.find(drive->driveID());
            if (pending == self.m_disconnectCompletions.end() || pending->second.generation != generation)
                return;
            // Taking the mark decides who starts the forced unmount: this timer or
            // failedDisconnectingDrive, whichever erases it first. The request stays in the table
            // and gets a second time limit, so with a limit of 30 seconds a forced disconnect can
            // take about 60 to be answered.
            force = self.m_drivesToForceUnmount.erase(drive->driveID()) > 0;
        }
        logger()->error("Disconnecting drive timed out", {{"drivename", drive->driveName}});
        if (force)
            self.startForcedUnmount(drive);
        else
            self.answer(self.m_disconnectCompletions, drive, false,
                        connectorError(timedOut, "the daemon did not unmount in time"), generation);
    });
}

void DKDriveConnector::driveDidDisconnect(const std::shared_ptr<Drive>& drive)
{
    Pending pending;
    bool reconnect;
    {
        RecursiveMutexLock lock(m_lock);
        auto found = m_disconnectCompletions.find(drive->driveID());
        if (found != m_disconnectCompletions.end()) {
            pending = std::move(found->second);
            m_disconnectCompletions.erase(found);
        }
        // The mark becomes the stored preference. Connecting set it to true; a disconnect with
        // shouldReconnect keeps it true for the next start, while a plain one, or an unmount
        // nobody asked for here, sets it to false.
        reconnect = m_drivesToReconnect.erase(drive->driveID()) > 0;
        m_drivesToForceUnmount.erase(drive->driveID());
        // The daemon ends by itself after this report; its end then finds nothing to answer.
        m_runningTasks.erase(drive->driveID());
    }
    if (m_collaborators.userDrivesPreferences)
        m_collaborators.userDrivesPreferences->setShouldReconnect(reconnect, *drive);
    auto queue = m_collaborators.callbackQueue;
    auto completion = pending.completion;
    m_collaborators.drivesService->unmountDrive(
        drive,
        [queue, completion, drive](const nlohmann::json&) {
            logger()->debug("Drive unmounted", {{"drive", drive->driveName}});
            if (completion)
                queue->async([completion, drive] { completion(true, drive, std::nullopt); });
        },
        [queue, completion, drive](const Error& error) {
            logger()->error("Drive unmount error", {{"error", error.description()}});
            if (completion)
                queue->async([completion, drive, error] { completion(false, drive, error); });
        });
}

void DKDriveConnector::failedDisconnectingDrive(const std::shared_ptr<Drive>& drive)
{
    bool force;
    {
        RecursiveMutexLock lock(m_lock);
        force = m_drivesToForceUnmount.erase(drive->driveID()) > 0;
    }
    // Captures nothing, so the lister may call it at any later time. An absent list is logged as
    // an empty one.
    auto logProcesses = [](std::optional<std::vector<std::string>> processes) {
        logger()->warning("Unmount did fail: You have current process(es) using drive",
                          {{"running_process", processes ? nlohmann::json(*processes) : nlohmann::json::array()}});
    };
    // The list of processes only informs the log. The code below does not wait for it, and it has
    // no influence on whether the unmount is forced.
    if (m_collaborators.openedFilesLister)
        m_collaborators.openedFilesLister->openedFilesInMountingDirectory(
            std::filesystem::path(drive->mountPoint).parent_path(), drive->driveName, logProcesses);
    else
        logProcesses(std::nullopt);
    if (force) {
        startForcedUnmount(drive);  // the stored completion is answered by the outcome of the forced unmount
        return;
    }
    answer(m_disconnectCompletions, drive, false, connectorError(unmountFailed, "the drive is busy"));
}

void DKDriveConnector::forceDisconnect(const std::shared_ptr<Drive>& drive, Completion completion)
{
    logger()->debug("Forcing drive disconnection.", {{"drivename", drive->driveName}});
    if (m_collaborators.testModeEnabled) {
        deliver(completion, drive, true, std::nullopt);
        return;
    }
    // Without a completion nothing is stored, so a disconnect already waiting is not replaced and
    // receives the outcome of the forced unmount. With one, the waiting request is answered as
    // replaced.
    if (completion) {
        RecursiveMutexLock lock(m_lock);
        storeLocked(m_disconnectCompletions, drive->driveID(), std::move(completion));
    }
    startForcedUnmount(drive);
}

void DKDriveConnector::startForcedUnmount(const std::shared_ptr<Drive>& drive)
{
    // Remembers which request this attempt serves, so its failure or timeout cannot answer a
    // disconnect made later. Zero stands for no waiting request.
    std::uint64_t generation = 0;
    {
        RecursiveMutexLock lock(m_lock);
        auto found = m_disconnectCompletions.find(drive->driveID());
        if (found != m_disconnectCompletions.end())
            generation = found->second.generation;
    }
    if (!m_mountTable->isFuseMountAt(drive->mountPoint)) {
        // Nothing of ours is mounted there: no report will come. End a daemon that is left and record the
        // drive as unmounted.
        auto process = runningTask(drive->driveID());
        {
            RecursiveMutexLock lock(m_lock);
            // The entry is erased before the process is stopped, so driveDidTerminate sees an
            // outdated daemon and does not report the unmount a second time.
            m_runningTasks.erase(drive->driveID());
        }
        if (process)
            process->stop(m_collaborators.limits.stopGrace);
        if (m_collaborators.drivesService->isDriveMounted(drive->driveID()))
            m_collaborators.drivesService->unmountDrive(drive, nullptr, nullptr);
        // A drive that is not mounted has reached the wanted state, so the waiting request
        // succeeds.
        answer(m_disconnectCompletions, drive, true, std::nullopt);
        return;
    }
    auto task = m_collaborators.tasksFactory->forceUnmountTask(*drive);
    // The tool's success is not the final answer. With status 0 the request keeps waiting for the
    // daemon's status 2, which driveDidDisconnect handles; only a failure is answered from the
    // handler.
    auto launched = DaemonProcess::launch(
        task.program, task.arguments,
        gated<const ProcessTermination&>([drive, generation](DKDriveConnector& self, const ProcessTermination& end) {
            if (end.exitStatus && *end.exitStatus == 0)
                return;  // the daemon notices the unmount and reports it
            logger()->error("Force unmount failed", {{"error", "the unmount tool failed"}, {"drivename", drive->driveName}});
            self.answer(self.m_disconnectCompletions, drive, false,
                        connectorError(unmountToolFailed, "the unmount tool failed"), generation);
        }));
    if (!launched) {
        logger()->error("Force unmount failed", {{"error", errorMessage(launched.error())}, {"drivename", drive->driveName}});
        answer(m_disconnectCompletions, drive, false, connectorError(unmountToolFailed, "the unmount tool could not be started"));
        return;
    }
    // The tool's process object must live until it ends: its handler keeps nothing of it, so keep it here.
    auto tool = *launched;
    // The timer's copy keeps the tool object alive for the whole limit, even if the tool ends
    // sooner. If the request was answered in the meantime, the generation check makes the answer
    // here do nothing.
    armTimer(m_collaborators.limits.disconnect, [drive, generation, tool](DKDriveConnector& self) {
        tool->stop(self.m_collaborators.limits.stopGrace);
        self.answer(self.m_disconnectCompletions, drive, false,
                    connectorError(timedOut, "the daemon did not report the forced unmount in time"), generation);
    });
}

// Sorts out what a daemon's end means: a failed connect, a crash of a mounted drive, or the normal
// end after an unmount. The generation ties the end to one daemon: if number 7 ends when 9 is
// already running, request 9 stays untouched and the method returns early.
void DKDriveConnector::driveDidTerminate(const std::shared_ptr<Drive>& drive, const ProcessTermination& termination,
                                         std::uint64_t taskGeneration)
{
    bool current;
    {
        RecursiveMutexLock lock(m_lock);
        auto found = m_runningTasks.find(drive->driveID());
        // False when the entry was removed by an unmount report, a clean-up or a forced unmount,
        // or now belongs to a newer daemon.
        current = found != m_runningTasks.end() && found->second.generation == taskGeneration;
        // A mounted daemon that exits by itself keeps its entry here, because its unmount report
        // may still be on the way and driveDidDisconnect removes the entry then.
        if (current && (termination.endedBySignal() || m_connectCompletions.contains(drive->driveID())))
            m_runningTasks.erase(found);
    }
    // A daemon that ends before it reported status 0 failed its connect, however it ended.
    answer(m_connectCompletions, drive, false,
           connectorError(daemonEnded, termination.endedBySignal() ? "the daemon was killed before it mounted"
                                                                   : "the daemon exited before it mounted"),
           taskGeneration);
    if (!current)
        return;
    bool mounted = m_collaborators.drivesService->isDriveMounted(drive->driveID());
    // Only a killed daemon is handled here as an unmount. For one that exited by itself the sync
    // engine is informed when the unmount report is processed.
    if (mounted && termination.endedBySignal()) {
        m_collaborators.drivesService->unmountDrive(
            drive, [drive](const nlohmann::json&) { logger()->debug("Drive unmounted - termination", {{"drive", drive->driveName}}); },
            [](const Error& error) { logger()->error("Drive unmount error - termination", {{"error", error.description()}}); });
        // A killed daemon leaves its mount broken until it is unmounted.
        if (m_mountTable->isFuseMountAt(drive->mountPoint)) {
            if (runUnmountToolAndWait(drive))
                logger()->debug("Ejecting drive after termination succeeded");
            else
                logger()->error("Ejecting drive after termination failed", {{"error", "the unmount tool failed"}});
        }
    }
    // A pending disconnect fails: a killed daemon reports nothing, so at once; one that exited by itself
    // sent its unmount report just before, over the local socket, and the report may be read after the
    // end is seen: it gets a moment to arrive.
    std::optional<std::uint64_t> disconnectGeneration;
    {
        RecursiveMutexLock lock(m_lock);
        auto pending = m_disconnectCompletions.find(drive->driveID());
        if (pending != m_disconnectCompletions.end())
            disconnectGeneration = pending->second.generation;
    }
    if (!disconnectGeneration)
        return;
    // Bound to the generation read just above, so a disconnect requested during the delay is not
    // failed by the end of this daemon.
    auto fail = [drive, generation = *disconnectGeneration](DKDriveConnector& self) {
        self.answer(self.m_disconnectCompletions, drive, false, connectorError(daemonEnded, "the daemon ended before it unmounted"),
                    generation);
    };
    // If the report arrives within the grace time, driveDidDisconnect takes the request out of the
    // table and the delayed failure finds nothing to answer.
    if (termination.endedBySignal())
        fail(*this);
    else
        armTimer(kLateUnmountReportGrace, fail);
}
