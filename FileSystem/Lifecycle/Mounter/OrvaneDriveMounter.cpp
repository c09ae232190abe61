/*
 * Builds the virtual file systems of one drive, hands them to a GMUserFileSystem, mounts it, and
 * turns the host's callbacks into status posts and delegate calls. mountOrvaneDrive stores the
 * shared state under m_mutex before it starts the mount, because the callbacks read that state
 * from other threads. Handlers copy what they need under the mutex and call the delegate and
 * notifier after releasing it, so those may call back into the mounter. m_observing gates the two
 * unmount events, while m_unmounting filters repeated unmount requests.
 */
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"

#include <sys/stat.h>

#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

constexpr int kDebugLevel = 500;
constexpr int kVerboseLevel = 600;

}  // namespace

OrvaneDriveMounter::OrvaneDriveMounter(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

OrvaneDriveMounter::~OrvaneDriveMounter()
{
    // Ownership moves to a local so that the file system is destroyed with m_mutex released; its
    // unmount callbacks take the same mutex.
    std::unique_ptr<GMUserFileSystem> fileSystem;
    {
        MutexLock lock(m_mutex);
        // Cleared before the destruction below, so unmount events it causes fail isOurVolume and
        // neither post a status nor end the process.
        m_observing = false;
        fileSystem = std::move(m_userFileSystem);
    }
    fileSystem.reset();  // unmounts a volume that is still there
}

Status OrvaneDriveMounter::createStartFolder(const std::filesystem::path& cacheFolder, const std::string& cloudStartPath)
{
    // True for an empty path and for "/" or "//", which hold nothing but slashes; "/Team/Docs" has
    // other characters and goes on to the join.
    if (cloudStartPath.find_first_not_of('/') == std::string::npos)
        return CachePaths::ensureFolder(cacheFolder, cacheFolder);  // the drive's root
    auto folder = CachePaths::join(cacheFolder, cloudStartPath);
    if (!folder)
        return makeUnexpected(folder.error());
    return CachePaths::ensureFolder(cacheFolder, *folder);
}

void OrvaneDriveMounter::setDelegate(OrvaneDriveMounterDelegate* delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = delegate;
}

std::vector<std::string> OrvaneDriveMounter::optionsForMounting() const
{
    // Only the volume label is decomposed ("é" becomes "e" plus a combining accent); the mount
    // path uses driveName as given.
    return {
        "volicon=" + m_collaborators.volumeIconPath.string(),
        "daemon_timeout=240",
        "native_xattr",
        "volname=" + Unicode::decomposed(m_collaborators.drive.driveName),
        "novncache",
        "nolocalcaches",
    };
}

void OrvaneDriveMounter::mountOrvaneDrive()
{
    const auto& drive = m_collaborators.drive;
    GeneralActionsLogger::setDiskName(drive.driveName);
    auto mountPath = m_collaborators.mountDirectory / drive.driveName;
    {
        // Stored before the will-mount call, so a delegate can already read mountPath() there.
        MutexLock lock(m_mutex);
        m_mountPath = mountPath;
    }
    Logger::sharedLogger()->info("[OrvaneDriveMounter] mountOrvaneDrive path:" + mountPath.string());

    // Kept in m_preparation as well, because orvaneDriveDidMount takes startUploading from there
    // on another thread.
    auto preparation = m_collaborators.componentsFactory->prepareForMount(drive, mountPath);
    {
        MutexLock lock(m_mutex);
        m_preparation = preparation;
    }
    orvaneDriveWillMount();
    if (preparation.buildCache)
        preparation.buildCache();
    // A start folder that can't be created is logged and the mount goes on.
    if (!drive.cloudStartPath.empty() && !preparation.cacheFolder.empty()) {
        if (auto created = createStartFolder(preparation.cacheFolder, drive.cloudStartPath); !created)
            Logger::sharedLogger()->error("[OrvaneDriveMounter] The start path has no cache folder",
                                          {{"error", created.error().message}});
    }

    // The test is for equality, not a threshold: 500 and 600 turn profiling on, 550 does not.
    // Without a logLevel function the level is 0.
    int level = m_collaborators.logLevel ? m_collaborators.logLevel() : 0;
    auto fileSystems =
        m_collaborators.componentsFactory->makeFileSystems(drive, level == kDebugLevel || level == kVerboseLevel);
    auto& manager = m_collaborators.vfsManager;
    // Desktop-sync is registered ahead of the cloud to keep the routing order; a null file system
    // is left out.
    if (fileSystems.desktopSyncVFS)
        manager->registerVFS(fileSystems.desktopSyncVFS);
    if (fileSystems.cloudVFS)
        manager->registerVFS(fileSystems.cloudVFS);
    // Copied so that the lambda owns its string and does not reach into the mounter, whose
    // lifetime may differ from that of the shared VFS.
    std::string startPath = drive.cloudStartPath;
    auto orvaneVFS = std::make_shared<DKOrvaneVFS>(manager, fileSystems.logItemsManager,
                                                   fileSystems.applicationProvider,
                                                   [startPath] { return startPath; });
    auto userFileSystem = std::make_unique<GMUserFileSystem>(orvaneVFS, true, m_collaborators.tuning);
    // Installed before mountAtPath so that no event is missed. The callbacks hold a raw `this`, so
    // the file system must not outlive the mounter; the destructor takes care of that.
    GMUserFileSystemCallbacks callbacks;
    callbacks.didMount = [this] { orvaneDriveDidMount(); };
    callbacks.mountFailed = [this](const Error& error) { orvaneDriveMountFailed(error); };
    callbacks.willUnmount = [this, mountPath] { orvaneDriveWillUnmount(mountPath); };
    callbacks.didUnmount = [this, mountPath] { orvaneDriveDidUnmount(mountPath); };
    userFileSystem->setCallbacks(callbacks);
    // The local unique_ptr is empty after the move below, and mountAtPath must run outside the
    // lock that the callbacks take, hence this raw pointer.
    GMUserFileSystem* fileSystem = userFileSystem.get();
    {
        MutexLock lock(m_mutex);
        m_fileSystems = fileSystems;
        m_orvaneVFS = orvaneVFS;
        m_userFileSystem = std::move(userFileSystem);
        // Set before the mount starts, so that an unmount event following closely is recognised as
        // ours.
        m_observing = true;
        m_unmounting = false;
    }
    // Neither result is checked: a folder that already exists (EEXIST for mkdir) is no obstacle,
    // and mounting is tried in any case. A new mount point is open to its owner only.
    std::error_code error;
    std::filesystem::create_directories(m_collaborators.mountDirectory, error);
    ::mkdir(mountPath.c_str(), 0700);
    fileSystem->mountAtPath(mountPath, optionsForMounting());
    if (fileSystems.setUserFileSystem)
        fileSystems.setUserFileSystem(fileSystem);
}

void OrvaneDriveMounter::unmountOrvaneDrive()
{
    GMUserFileSystem* fileSystem = nullptr;
    {
        MutexLock lock(m_mutex);
        fileSystem = m_userFileSystem.get();
        if (fileSystem && m_unmounting) {
            // The application repeats its request until it hears from us: a repeat while the volume goes
            // (or after it went) is not a failed unmount.
            Logger::sharedLogger()->info("The drive is already being unmounted.");
            return;
        }
        // Set under the same lock as the check above, so of two simultaneous requests one reaches
        // unmount(). With no file system it stays false, and each request gets its own failure
        // report.
        m_unmounting = fileSystem != nullptr;
    }
    if (!fileSystem) {
        orvaneDriveUnmountFailedWithError(Error{kPOSIXErrorDomain, EINVAL, "no volume is mounted"});
        return;
    }
    // Runs with m_mutex released, since unmount events may arrive on this thread and lock it.
    // Success reports nothing here; the will- and did-unmount callbacks do that.
    auto result = fileSystem->unmount(GMUserFileSystem::UnmountMode::normal);
    if (!result) {
        {
            MutexLock lock(m_mutex);
            m_unmounting = false;  // the volume is still there: a later request tries again
        }
        orvaneDriveUnmountFailedWithError(result.error());
    }
}

void OrvaneDriveMounter::orvaneDriveWillMount()
{
    OrvaneDriveMounterDelegate* delegate = nullptr;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate;
    }
    if (delegate)
        delegate->orvaneDriveMounterWillMount(*this);
}

void OrvaneDriveMounter::orvaneDriveDidMount()
{
    OrvaneDriveMounterDelegate* delegate = nullptr;
    std::function<void()> startUploading;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate;
        startUploading = m_preparation.startUploading;
    }
    // Uploading starts from the post's completion, which runs after success or failure alike, so
    // an unreachable application does not hold it back. The delegate is told without waiting for
    // the completion.
    m_collaborators.notifier->postStatus(OrvaneFileSystemStatus::mounted, m_collaborators.currentUser,
                                         [startUploading](const std::optional<Error>&) {
                                             if (startUploading)
                                                 startUploading();
                                         });
    if (delegate)
        delegate->orvaneDriveMounterDidMount(*this);
}

void OrvaneDriveMounter::orvaneDriveMountFailed(const Error& error)
{
    OrvaneDriveMounterDelegate* delegate = nullptr;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate;
    }
    // The completion is empty on purpose: a failed mount does not call terminate, and what follows
    // is left to the delegate.
    m_collaborators.notifier->postStatus(OrvaneFileSystemStatus::mountFailed, m_collaborators.currentUser,
                                         [](const std::optional<Error>&) {});
    if (delegate)
        delegate->orvaneDriveMounterDidFailToMount(*this, error);
}

bool OrvaneDriveMounter::isOurVolume(const std::filesystem::path& devicePath) const
{
    MutexLock lock(m_mutex);
    // False before the first mount and after a did-unmount, whatever the path. The incoming path
    // is composed first, so "e" plus a combining accent matches an "é" in the mount path.
    return m_observing && Unicode::precomposed(devicePath.string()) == m_mountPath.string();
}

void OrvaneDriveMounter::orvaneDriveWillUnmount(const std::filesystem::path& devicePath)
{
    if (!isOurVolume(devicePath))
        return;
    Logger::sharedLogger()->info("Will unmount drive", {{"notification", devicePath.string()}});
    OrvaneDriveMounterDelegate* delegate = nullptr;
    std::function<void(GMUserFileSystem*)> setUserFileSystem;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate;
        setUserFileSystem = m_fileSystems.setUserFileSystem;
    }
    // The link is withdrawn before the delegate hears of the unmount, so the updater no longer
    // holds the volume by then. m_observing stays set, because the did-unmount event must still
    // pass isOurVolume.
    if (setUserFileSystem)
        setUserFileSystem(nullptr);
    if (delegate)
        delegate->orvaneDriveMounterWillUnmount(*this);
}

void OrvaneDriveMounter::orvaneDriveDidUnmount(const std::filesystem::path& devicePath)
{
    if (!isOurVolume(devicePath))
        return;
    OrvaneDriveMounterDelegate* delegate = nullptr;
    {
        MutexLock lock(m_mutex);
        m_observing = false;  // the observers are removed: later events are not ours to report
        delegate = m_delegate;
    }
    Logger::sharedLogger()->info("Did unmount drive", {{"notification", devicePath.string()}});
    // Handed to the delegate, which can finish its own work before calling it. The process ends
    // only in the post's completion, giving the application the status first. `finish` uses
    // `this`, so the mounter must live until it is called; terminate is copied and has no such
    // need.
    auto finish = [this] {
        m_collaborators.notifier->postStatus(OrvaneFileSystemStatus::unmounted, m_collaborators.currentUser,
                                             [terminate = m_collaborators.terminate](const std::optional<Error>&) {
                                                 if (terminate)
                                                     terminate();
                                             });
    };
    if (delegate)
        delegate->orvaneDriveMounterDidUnmount(*this, finish);
}

void OrvaneDriveMounter::orvaneDriveUnmountFailedWithError(const Error& error)
{
    // Reached both when no volume exists (EINVAL) and when the host refuses the unmount; the
    // daemon keeps running in either case.
    m_collaborators.notifier->postStatus(OrvaneFileSystemStatus::unmountFailed, m_collaborators.currentUser,
                                         [](const std::optional<Error>&) {});
    Logger::sharedLogger()->error("Couldn't unmount the drive.", {{"error", error.description()}});
    OrvaneDriveMounterDelegate* delegate = nullptr;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate;
    }
    if (delegate)
        delegate->orvaneDriveMounterDidFailToUnmount(*this, error);
}

std::filesystem::path OrvaneDriveMounter::mountPath() const
{
    MutexLock lock(m_mutex);
    return m_mountPath;
}

GMUserFileSystem* OrvaneDriveMounter::userFileSystem() const
{
    MutexLock lock(m_mutex);
    // A borrowed pointer: the lock covers the read, not later use, so callers must drop it before
    // the mounter is destroyed. Null until mountOrvaneDrive has stored the file system.
    return m_userFileSystem.get();
}

std::shared_ptr<DKOrvaneVFS> OrvaneDriveMounter::orvaneVFS() const
{
    MutexLock lock(m_mutex);
    return m_orvaneVFS;
}
