// How the file-system daemon ends: the clean-up after the volume went away, the critical errors that end
// start-up, the termination signals, the status of a rejected access token, and the last step that
// releases the mount and the client before the process's exit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Lifecycle/DaemonState.h"

namespace daemonlifecycle {

// Owner: DaemonLaunch (std::shared_ptr; DaemonSession holds it too, callbacks hold it weakly).
// Thread-safe: all methods (termination may come from the main thread, the IPC client's callbacks queue
// or the FUSE host's threads); the first exit code set is the process's.
class DaemonShutdown : public std::enable_shared_from_this<DaemonShutdown> {
public:
    static std::shared_ptr<DaemonShutdown> create(std::shared_ptr<DaemonState> state);

    // Ends the process with `code` (the first code set wins): the launch's run loop sees it.
    void terminate(DaemonExitCode code);
    // No usable access token or drive: tells the user through the application (waits up to a few
    // seconds for the delivery), then ends the process with status 1.
    void terminateWithCriticalError();
    // Start-up could not build the mount: status 1, "Drive Mount failed", the process ends.
    void failMount(const std::string& error, const std::filesystem::path& path);
    // The volume is gone: the engines stop in order, the cache is cleaned, then `completion` runs (it posts
    // the last report and terminates once the application answered); the process ends a short bound
    // later when the answer has not come.
    void cleanUpAndTerminate(std::function<void()> completion);
    // The cache keeps only the files that wait for upload.
    void cleanCache();
    // SIGTERM, SIGINT, SIGHUP: unmount (lazily when the volume is busy); terminate at once when not mounted.
    // True when the volume was busy and only detached: it is served until its last open ends.
    bool handleTerminationSignal(int signal);
    // Ends the session of a volume detached while busy: the opens still there are released as abandoned
    // (what they wrote stays noted as never released), the unmount goes on as for any other.
    void endBusyVolume();
    // The volume's unmount was asked (by the application, a signal, or the end of its session): the
    // reads its calls wait for are cancelled, so that no call, and so no end, waits for the service.
    void volumeWillGo();
    // The unmount was refused (the volume is busy): it stays and serves as before, until it is detached.
    void unmountRefused();
    // Called by the main loop at each turn: whether the volume is going (its unmount asked and not
    // refused, or, once an unmount was asked, detached from outside while a program still holds it, as
    // the application's forced unmount does). While it goes, the reads asked meanwhile are cancelled too.
    bool volumeGoing();
    // Called by the storage web API when the service rejects the access token: posts status 4.
    void authenticationRejected();
    // The last step, on the main thread once terminated: unmounts what is still mounted, stops the
    // engines, closes the client and flushes the logs. Returns the exit status.
    int finish();

    // Whether an exit code was set.
    bool terminated() const;

private:
    explicit DaemonShutdown(std::shared_ptr<DaemonState> state);

    // Set once in the constructor.
    const std::shared_ptr<DaemonState> m_state;
};

}  // namespace daemonlifecycle
