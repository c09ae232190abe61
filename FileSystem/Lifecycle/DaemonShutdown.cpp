#include "FileSystem/Lifecycle/DaemonShutdown.h"

#include <condition_variable>

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/FileLogging/LogDispatcher.h"
#include "Common/Logger/Logger.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotifier.h"
#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"
#include "Modules/Networking/URLLoading/URLSession.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/FUSE/FuseConnectionControl.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace daemonlifecycle {

namespace {

constexpr auto kNotificationDeliveryTimeout = std::chrono::seconds(5);  // the last user notification before exit
// How long the daemon waits for the application's answer to its last report (status 2): the application
// answers at once unless its calls' queue is busy with another call (which may wait for the service), and
// then the daemon's end does not wait for it. The application takes the report when its queue is free, or
// learns of the drive's end from the daemon's exit.
constexpr auto kUnmountedReportAnswerWait = std::chrono::seconds(2);

}  // namespace

std::shared_ptr<DaemonShutdown> DaemonShutdown::create(std::shared_ptr<DaemonState> state)
{
    return std::shared_ptr<DaemonShutdown>(new DaemonShutdown(std::move(state)));
}

DaemonShutdown::DaemonShutdown(std::shared_ptr<DaemonState> state)
    : m_state(std::move(state))
{
}

void DaemonShutdown::terminate(DaemonExitCode code)
{
    MutexLock lock(m_state->mutex);
    if (!m_state->exitCode)
        m_state->exitCode = code;
}

bool DaemonShutdown::terminated() const
{
    MutexLock lock(m_state->mutex);
    return m_state->exitCode.has_value();
}

void DaemonShutdown::terminateWithCriticalError()
{
    Logger::sharedLogger()->critical(
        "[CRITICAL] No access token found in Keychain, or access to key chain was restricted. The drive will not be mounted");
    auto& strings = LocalizedStrings::main();
    nlohmann::json notification = userNotificationJSON(
        strings.string("Drives", "com.orvane.drives.alert.connection.failed", "Unable to connect drive."),
        strings.string("Permission", "com.orvane.permission.alert.accessToken.notFound", "No access token found in Keychain."));
    // Without a client (launch arguments missing) nothing reaches the application.
    struct Delivery {
        Mutex mutex;
        std::condition_variable_any done;
        bool finished GUARDED_BY(mutex) = false;
    };
    auto delivery = std::make_shared<Delivery>();
    auto finish = [delivery] {
        MutexLock lock(delivery->mutex);
        delivery->finished = true;
        delivery->done.notify_all();
    };
    auto operation = OVOrvaneDriveClientBridge::sharedInstance().call(
        "filesystem_user_notification", nlohmann::json{{"notification", notification}},
        [finish](const nlohmann::json&) { finish(); }, [finish](const std::optional<Error>&) { finish(); });
    if (!operation) {
        terminate(DaemonExitCode::criticalError);
        return;
    }
    // The reply comes on the client's callbacks queue, where this may run: wait for it elsewhere, so that
    // closing the client at exit does not cancel the notification.
    std::weak_ptr<DaemonShutdown> weak = weak_from_this();
    DispatchQueue::global()->async([weak, delivery] {
        {
            const auto deadline = std::chrono::steady_clock::now() + kNotificationDeliveryTimeout;
            MutexLock lock(delivery->mutex);
            while (!delivery->finished && delivery->done.wait_until(lock, deadline) != std::cv_status::timeout) {
            }
        }
        if (auto self = weak.lock())
            self->terminate(DaemonExitCode::criticalError);
    });
}

void DaemonShutdown::failMount(const std::string& error, const std::filesystem::path& path)
{
    Logger::sharedLogger()->error("Drive Mount failed", {{"error", error}, {"path", path.string()}});
    auto notifier = m_state->notifier();
    if (!notifier) {
        terminate(DaemonExitCode::mountFailed);
        return;
    }
    std::weak_ptr<DaemonShutdown> weak = weak_from_this();
    notifier->postStatus(OrvaneFileSystemStatus::mountFailed, nlohmann::json::object(), [weak](const std::optional<Error>&) {
        if (auto self = weak.lock())
            self->terminate(DaemonExitCode::mountFailed);
    });
}

// The volume is gone: the engines stop in order (uploads handed to their store, locks released, pending
// deletes sent, the legacy database closed), then the cache keeps only what waits for upload.
void DaemonShutdown::cleanUpAndTerminate(std::function<void()> completion)
{
    auto* components = m_state->componentsFactory();
    if (components)
        components->shutdown();
    cleanCache();
    if (!completion)
        return;
    completion();  // posts status 2, then terminates
    std::weak_ptr<DaemonShutdown> weak = weak_from_this();
    DispatchQueue::global()->after(kUnmountedReportAnswerWait, [weak] {
        auto self = weak.lock();
        if (!self || self->terminated())
            return;
        Logger::sharedLogger()->warning("The application did not answer the unmount report in time: the daemon ends",
                                        {{"waitedMilliseconds", std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                    kUnmountedReportAnswerWait).count()}});
        self->terminate(DaemonExitCode::unmounted);
    });
}

void DaemonShutdown::cleanCache()
{
    auto paths = m_state->cachePaths();
    if (!paths)
        return;
    // Only this drive's temporary folder goes: the shared S/.TempCache may hold another daemon's waiting
    // files in the middle of its own cleaning.
    auto temp = paths->tempCacheFolder;
    auto* components = m_state->componentsFactory();
    std::optional<std::vector<std::string>> filesToUpload;
    if (components)
        filesToUpload = components->filesToUpload();
    // Before the upload engine started (at the mount) the waiting files are not known: only what belongs
    // to no stored item and no upload its stores record goes.
    if (!filesToUpload && components) {
        if (auto keep = components->cacheToKeep()) {
            DriveCacheCleaner::removeOrphans(*paths, *keep);
            return;
        }
    }
    DriveCacheCleaner::cleanCache(*paths, filesToUpload, [temp] {
        std::error_code error;
        std::filesystem::remove_all(temp, error);
    });
}

bool DaemonShutdown::handleTerminationSignal(int signal)
{
    Logger::sharedLogger()->info("Termination signal received", {{"signal", signal}});
    GMUserFileSystem* fileSystem = nullptr;
    bool mounted = false;
    {
        MutexLock lock(m_state->mutex);
        mounted = m_state->mounted;
        fileSystem = m_state->mounter ? m_state->mounter->userFileSystem() : nullptr;
    }
    if (!mounted || !fileSystem) {
        terminate(DaemonExitCode::unmounted);
        return false;
    }
    // The unmount reaches the mounter as for any other unmount: clean-up, status 2, termination.
    if (auto result = fileSystem->unmount(GMUserFileSystem::UnmountMode::normal); !result) {
        Logger::sharedLogger()->warning("Volume busy at shutdown: detaching it", {{"error", result.error().message}});
        if (auto lazy = fileSystem->unmount(GMUserFileSystem::UnmountMode::lazy); !lazy)
            Logger::sharedLogger()->error("Couldn't unmount the drive.", {{"error", lazy.error().message}});
        return true;
    }
    return false;
}

void DaemonShutdown::endBusyVolume()
{
    GMUserFileSystem* fileSystem = nullptr;
    {
        MutexLock lock(m_state->mutex);
        fileSystem = m_state->mounter ? m_state->mounter->userFileSystem() : nullptr;
    }
    if (!fileSystem || !fileSystem->isMounted())
        return;
    Logger::sharedLogger()->warning("Files still open at shutdown: ending the volume's session",
                                    {{"openFiles", fileSystem->openHandleCount()}});
    (void)fileSystem->unmount(GMUserFileSystem::UnmountMode::force);
}

void DaemonShutdown::volumeWillGo()
{
    {
        MutexLock lock(m_state->mutex);
        m_state->unmountAsked = true;
        m_state->volumeGoing = true;
    }
    Logger::sharedLogger()->info("The drive is being unmounted: the reads in flight are cancelled");
    URLSession::cancelReadsInProcess();
}

void DaemonShutdown::unmountRefused()
{
    MutexLock lock(m_state->mutex);
    m_state->volumeGoing = false;
}

bool DaemonShutdown::volumeGoing()
{
    std::filesystem::path mountPath;
    {
        MutexLock lock(m_state->mutex);
        if (!m_state->mounted || (!m_state->volumeGoing && !m_state->unmountAsked))
            return false;
        if (!m_state->volumeGoing)
            mountPath = m_state->mounter ? m_state->mounter->mountPath() : std::filesystem::path();
    }
    if (!mountPath.empty()) {
        if (FuseConnectionControl::connectionOfMountAt(mountPath))
            return false;  // still mounted: served as before
        Logger::sharedLogger()->warning("The drive was detached while in use: its session ends shortly",
                                        {{"path", mountPath.string()}});
        MutexLock lock(m_state->mutex);
        m_state->volumeGoing = true;
    }
    URLSession::cancelReadsInProcess();  // a call may have asked again after the first cancel
    return true;
}

void DaemonShutdown::authenticationRejected()
{
    Logger::sharedLogger()->info(
        "Authentication failed. User will be asked to re login to generate a new access token.");
    if (auto notifier = m_state->notifier())
        notifier->postStatusValue(DKOrvaneDriveNotifier::kStatusAuthenticationRejected, nlohmann::json::object(), nullptr);
}

int DaemonShutdown::finish()
{
    // No notification of the application reaches the mounter or the components once they go. A handler
    // that is still running after the dispatcher's bound (held by a stalled volume) may still reach them:
    // they are then left to the process's exit instead of being destroyed under it.
    bool handlersEnded = true;
    if (auto dispatcher = m_state->notificationHandlerDispatcher())
        handlersEnded = dispatcher->close();
    std::unique_ptr<OrvaneDriveMounter> mounter;
    std::unique_ptr<DaemonMountComponentsFactory> components;
    std::shared_ptr<OrvaneDriveClient> client;
    DaemonExitCode code;
    {
        MutexLock lock(m_state->mutex);
        mounter = std::move(m_state->mounter);
        components = std::move(m_state->components);
        client = m_state->orvaneDriveClient;
        code = m_state->exitCode.value_or(DaemonExitCode::unmounted);
    }
    if (handlersEnded) {
        mounter.reset();  // unmounts a volume that is still there and waits for its threads
        components.reset();  // engines stopped (when the unmount did not already), databases closed
    } else {
        Logger::sharedLogger()->error("A notification handler still runs at the end: the mount and the engines are "
                                      "left to the process's exit");
        (void)mounter.release();
        (void)components.release();
    }
    OVOrvaneDriveClientBridge::sharedInstance().setupCallBlock(nullptr);
    if (client)
        client->close();
    Logger::sharedLogger()->info("OrvaneDriveFS ends", {{"exitCode", static_cast<int>(code)}});
    Logger::sharedLogger()->flush();
    DKLogger::sharedInstance()->flush();
    LogDispatcher::shared().flush();  // the file logger writes all but errors in the background
    return static_cast<int>(code);
}

}  // namespace daemonlifecycle
