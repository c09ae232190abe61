/*
 * Mounts a file system in a fresh temporary folder and takes it down again, even if the process
 * dies first. The mount step creates the folders, forks a guardian holding the read end of a pipe,
 * then starts the file system and waits for it to answer. Callbacks from the file system record
 * failure and unmounting in a shared block under its mutex, which the waiting methods read. Every
 * early return destroys the half-built object, so the destructor must cope with members that were
 * never set.
 */
#include "tests/support/FuseMount/FuseMount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tests/support/ChildProcesses.h"

struct FuseMount::Signals {
    std::mutex mutex;
    std::condition_variable changed;
    bool unmounted = false;
    std::optional<Error> failure;
    bool settled = false;
};

namespace {

Error fixtureError(int code, const std::string& message)
{
    return Error{"NSPOSIXErrorDomain", code, message};
}

// Forks the guardian: it waits for the pipe to close (the fixture ended or the process died), then
// detaches the mount point and removes the folders. Only async-signal-safe calls in the child.
pid_t startGuardian(const std::string& path, const std::string& parent, int& writeEnd)
{
    int fds[2];
    // Close-on-exec keeps the write end out of programs the test starts; a copy held there would
    // delay the end of file the guardian waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // outlives a kill of the test's process group
        ::close(fds[1]);
        char byte;
        while (::read(fds[0], &byte, 1) != 0) {
            if (errno != EINTR)
                break;
        }
        ::umount2(path.c_str(), MNT_FORCE);
        ::umount2(path.c_str(), MNT_DETACH);
        ::rmdir(path.c_str());
        ::rmdir(parent.c_str());
        ::_exit(0);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return -1;
    }
    // Kept open for the fixture's whole life: the kernel closes it however the process ends, and
    // that wakes the guardian.
    writeEnd = fds[1];
    return pid;
}

}  // namespace

Expected<std::unique_ptr<FuseMount>> FuseMount::mount(std::shared_ptr<DKFuseDelegateProtocol> delegate,
                                                      std::vector<std::string> options, GMUserFileSystemTuning tuning)
{
    std::unique_ptr<FuseMount> mount(new FuseMount());
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-fuse-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return makeUnexpected(fixtureError(errno, "mkdtemp failed"));
    mount->m_parent = pattern;
    mount->m_path = mount->m_parent / "volume";
    if (::mkdir(mount->m_path.c_str(), 0700) != 0)
        return makeUnexpected(fixtureError(errno, "mkdir failed"));
    mount->m_guardian = startGuardian(mount->m_path.string(), mount->m_parent.string(), mount->m_guardianPipe);

    // The callbacks share ownership of this block, so one that arrives late still finds a live
    // mutex.
    auto signals = std::make_shared<Signals>();
    mount->m_signals = signals;
    mount->m_fileSystem = std::make_unique<GMUserFileSystem>(std::move(delegate), true, tuning);
    GMUserFileSystemCallbacks callbacks;
    callbacks.mountFailed = [signals](const Error& error) {
        std::lock_guard lock(signals->mutex);
        signals->failure = error;
        signals->settled = true;
        signals->changed.notify_all();
    };
    callbacks.didUnmount = [signals] {
        std::lock_guard lock(signals->mutex);
        signals->unmounted = true;
        signals->changed.notify_all();
    };
    mount->m_fileSystem->setCallbacks(callbacks);
    mount->m_fileSystem->mountAtPath(mount->m_path, options);
    if (!mount->m_fileSystem->waitUntilMounted(kMountTimeout)) {
        // This lock ends before `mount` is destroyed on return, so a didUnmount caused by that
        // cleanup can take the same mutex.
        std::lock_guard lock(signals->mutex);
        return makeUnexpected(signals->failure.value_or(fixtureError(ETIMEDOUT, "the volume did not mount")));
    }
    // The volume answers once the root can be examined through the kernel.
    struct stat st{};
    if (::stat(mount->m_path.c_str(), &st) != 0)
        return makeUnexpected(fixtureError(errno, "the mounted volume does not answer"));
    return mount;
}

FuseMount::~FuseMount()
{
    if (m_fileSystem) {
        if (m_fileSystem->isMounted() && !m_fileSystem->unmount(GMUserFileSystem::UnmountMode::normal))
            (void)m_fileSystem->unmount(GMUserFileSystem::UnmountMode::force);
        if (isMountPoint())
            ::umount2(m_path.c_str(), MNT_DETACH);  // last resort: the serving side is gone
        m_fileSystem.reset();
    }
    std::error_code error;
    // Removes only an empty folder, so a volume that is still attached keeps its contents; the
    // inner folder goes first, or the parent would not be empty.
    std::filesystem::remove(m_path, error);
    std::filesystem::remove(m_parent, error);
    if (m_guardianPipe >= 0)
        ::close(m_guardianPipe);
    // The guardian ends as soon as it sees the pipe closed; one that does not is ended.
    if (m_guardian > 0)
        (void)waitForChildExit(m_guardian, std::chrono::seconds(10));
}

bool FuseMount::isMountPoint() const
{
    struct stat self{};
    struct stat parent{};
    if (::lstat(m_path.c_str(), &self) != 0)
        return errno == ENOTCONN;  // a volume whose server is gone
    if (::lstat(m_parent.c_str(), &parent) != 0)
        return false;
    // A mounted volume has its own device number: 71 inside a parent on 50 gives true, 50 in both
    // gives false.
    return self.st_dev != parent.st_dev;
}

bool FuseMount::waitUntilUnmounted(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_signals->mutex);
    // The flag is never reset, so a call made after the unmount returns true at once; a timeout
    // gives false.
    return m_signals->changed.wait_for(lock, timeout, [&] { return m_signals->unmounted; });
}
