// Turns one file-system daemon into a mounted volume: assembles the object graph around the volume in a
// fixed order, mounts it with the FUSE host, and follows the mount and unmount to report each outcome to
// the application and to its delegate. A volume that goes away ends the daemon; nothing remounts within
// one process.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Lifecycle/Mounter/DKOrvaneDriveNotifierProtocol.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounterComponents.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounterDelegate.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSManager.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/FUSE/GMUserFileSystem.h"

// mountOrvaneDrive runs once on the start-up thread; the mount events arrive on the host's threads.
// Thread-safe: all methods. The delegate, notifier and factory must outlive the mounter.
class OrvaneDriveMounter {
public:
    struct Collaborators {
        OrvaneDriveMounterDrive drive;
        std::filesystem::path mountDirectory;   // the mount root folder (a setting, default ~/Orvane)
        std::filesystem::path volumeIconPath;   // the volume icon resource
        std::shared_ptr<DKOrvaneVFSManager> vfsManager;
        DKOrvaneDriveNotifierProtocol* notifier = nullptr;
        OrvaneDriveMounterComponentsFactory* componentsFactory = nullptr;
        nlohmann::json currentUser;             // the info posted with each status
        std::function<void()> terminate;        // ends the daemon process
        std::function<int()> logLevel;          // the global log level (500, 600: profile cloud calls)
        GMUserFileSystemTuning tuning;
    };

    explicit OrvaneDriveMounter(Collaborators collaborators);
    ~OrvaneDriveMounter();

    void setDelegate(OrvaneDriveMounterDelegate* delegate);
    // Builds, mounts and subscribes; the outcome arrives later through the delegate.
    void mountOrvaneDrive();
    // Unmounts the volume at the mount path; a refusal is reported as an unmount failure.
    void unmountOrvaneDrive();
    // The mount options, in order: volume icon, daemon time-out, native attributes, the volume name (NFD),
    // no vnode cache, no local caches.
    std::vector<std::string> optionsForMounting() const;

    // Creates the cache folder's counterpart of the drive's start path (a cloud path the service gives),
    // owner-only. A start path that is not plain ("." or ".." components, NUL) is refused and creates
    // nothing.
    static Status createStartFolder(const std::filesystem::path& cacheFolder, const std::string& cloudStartPath);

    std::filesystem::path mountPath() const;
    GMUserFileSystem* userFileSystem() const;
    std::shared_ptr<DKOrvaneVFS> orvaneVFS() const;

private:
    void orvaneDriveWillMount();
    void orvaneDriveDidMount();
    void orvaneDriveMountFailed(const Error& error);
    void orvaneDriveWillUnmount(const std::filesystem::path& devicePath);
    void orvaneDriveDidUnmount(const std::filesystem::path& devicePath);
    void orvaneDriveUnmountFailedWithError(const Error& error);
    bool isOurVolume(const std::filesystem::path& devicePath) const;

    // Set once in the constructor.
    Collaborators m_collaborators;
    // Set while mounting, read by the event handlers.
    mutable Mutex m_mutex;
    OrvaneDriveMounterDelegate* m_delegate GUARDED_BY(m_mutex) = nullptr;
    std::filesystem::path m_mountPath GUARDED_BY(m_mutex);
    DKMountPreparation m_preparation GUARDED_BY(m_mutex);
    DKMountFileSystems m_fileSystems GUARDED_BY(m_mutex);
    std::shared_ptr<DKOrvaneVFS> m_orvaneVFS GUARDED_BY(m_mutex);
    std::unique_ptr<GMUserFileSystem> m_userFileSystem GUARDED_BY(m_mutex);
    bool m_observing GUARDED_BY(m_mutex) = false;
    // An unmount was asked for and has not failed.
    bool m_unmounting GUARDED_BY(m_mutex) = false;
};
