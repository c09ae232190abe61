// The FUSE host: serves one volume with libfuse3's high-level path API on its own threads and turns every
// kernel request into one call of a DKFuseDelegateProtocol and its answer into one reply. The only code in
// the system that includes libfuse headers. Kernel caches are on (entry and attribute time-outs, the page
// cache of unchanged files, 1 MiB requests); names longer than 255 bytes are refused here with
// ENAMETOOLONG, error values become error numbers here, once.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Platform/Error.h"
#include "Platform/FUSE/DKFuseDelegateProtocol.h"
#include "Platform/FUSE/FuseTypes.h"
#include "Platform/Dispatch/Mutex.h"

struct fuse;

// Kernel cache settings of a mount.
struct GMUserFileSystemTuning {
    std::chrono::duration<double> entryTimeout{1.0};      // how long the kernel trusts a name lookup
    std::chrono::duration<double> attributeTimeout{1.0};  // how long it trusts item attributes
    // A missing name is trusted for a moment only: long enough that the look-ups a program makes of one new
    // name in a row (a stat, then the open that creates it) are answered by the kernel, short enough that a
    // file the cloud adds meanwhile is seen as soon as the listing has it.
    std::chrono::duration<double> negativeTimeout{0.1};
    unsigned maxThreads = 16;      // request threads serving the volume at most
    unsigned maxIdleThreads = 8;   // idle request threads kept
    // How long a request thread that has just answered looks for the next request before it sleeps, and
    // how many threads look at once: at most one for every four processors, none with 0. None by
    // default: a program writing many small files (an unpacked archive) keeps the looking threads busy
    // for most of their window after every answer. A tar of 2,000 small files took the daemon about
    // 0.4 ms less processor time per file without them; on a quiet machine the tar took 0.3-0.4 s
    // longer (2.2-2.4 s), on a busy one (other programs taking most processors) it took half as long,
    // since the looking threads no longer took processors from the program and the daemon.
    std::chrono::microseconds requestLookTime{250};
    unsigned requestLookingThreads = 0;
    std::size_t maxRequestSize = 1 << 20;  // largest read and write request, bytes
};

// Notifications of the mount's life. Each is called at most once per mount, on the host's serving thread
// (didMount, mountFailed, willUnmount from an outside unmount, didUnmount) or on the thread that asked
// for the unmount (willUnmount).
struct GMUserFileSystemCallbacks {
    std::function<void()> didMount;
    std::function<void(const Error&)> mountFailed;
    std::function<void()> willUnmount;
    std::function<void()> didUnmount;
};

// Thread-safe: all methods. One mount per object; a new mount is a new object. The delegate must outlive
// the object's mount (it is held strongly).
class GMUserFileSystem {
public:
    GMUserFileSystem(std::shared_ptr<DKFuseDelegateProtocol> delegate, bool isThreadSafe,
                     GMUserFileSystemTuning tuning = {});
    // Unmounts (forced when the volume is busy) and waits for the serving thread.
    ~GMUserFileSystem();
    GMUserFileSystem(const GMUserFileSystem&) = delete;
    GMUserFileSystem& operator=(const GMUserFileSystem&) = delete;

    // Before mountAtPath only.
    void setCallbacks(GMUserFileSystemCallbacks callbacks);
    // Starts mounting and returns; the outcome arrives as didMount or mountFailed. `options` are mount
    // option strings; options of other platforms that have no meaning here are dropped (see
    // linuxMountOptions).
    void mountAtPath(const std::filesystem::path& mountPath, const std::vector<std::string>& options);
    enum class UnmountMode {
        normal,  // fails with EBUSY while the volume is in use; once it is unmounted here, the session ends
                 // also when another mount namespace still holds a copy of the mount
        lazy,    // detaches the volume now; it ends when its last user closes it
        force,   // aborts the connection (pending requests fail, opens are released here), then detaches;
                 // also ends a volume detached earlier that is still served for a file held open in it
    };
    // Unmounts the volume and returns when the serving thread has ended (lazy: when it is detached). An
    // unmount that did not happen leaves the volume mounted.
    [[nodiscard]] Status unmount(UnmountMode mode = UnmountMode::normal);
    // Drops what the kernel caches of the path (its name and its attributes and pages).
    [[nodiscard]] Status invalidateItemAtPath(const std::string& path);
    // Waits until the mount is up or failed, at most `timeout`; true when mounted.
    bool waitUntilMounted(std::chrono::milliseconds timeout);

    // The caller of the request being served on this thread (zeros outside a request).
    static FuseContext currentContext();
    // The options handed to libfuse for `options`: "volname=" becomes "fsname=", options that only mean
    // something on other platforms are dropped, "subtype=orvanefs" and "default_permissions" are added.
    static std::vector<std::string> linuxMountOptions(const std::vector<std::string>& options);

    bool isMounted() const;
    std::filesystem::path mountPath() const;
    // Opens of files and folders whose release has not arrived yet. Those still open when the session ends
    // are released then (files through the delegate), whatever the kernel sent.
    std::size_t openHandleCount() const;

    // The request handlers reach the object through these (internal to the host).
    struct OpenHandle {
        enum class Kind { file, folder };
        std::string path;  // guarded by m_mutex: kept current across renames
        DKFuseDelegateProtocol::UserData userData;  // null for folders
        Kind kind = Kind::file;
        std::vector<std::string> listing;  // folders: the names being read, from the read at offset 0
        // Folders: the attributes read for the entry that no longer fitted in the previous part of the
        // listing (its index in `listing`, and when they were read), for the part that begins with it if
        // that comes within the attributes' time-out.
        std::size_t carriedIndex = 0;
        std::optional<struct stat> carriedAttributes;
        std::chrono::steady_clock::time_point carriedAt;
    };
    DKFuseDelegateProtocol& delegate() { return *m_delegate; }
    const GMUserFileSystemTuning& tuning() const { return m_tuning; }
    std::uint64_t registerHandle(std::string path, DKFuseDelegateProtocol::UserData userData,
                                 OpenHandle::Kind kind = OpenHandle::Kind::file);
    void releaseHandle(std::uint64_t handle, const char* currentPath);
    std::string currentPath(const OpenHandle& handle) const;
    // After a successful rename: opens under `source` now live under `destination` (and the other way
    // round for a swap). A rename to a hidden name (libfuse's hiding of a file removed while open) is
    // followed: see removeHiddenIfUnused.
    void renameHandles(const std::string& source, const std::string& destination, bool swap);
    // An unlink of a hidden name that this host already removed through the delegate: answered as done.
    bool takeRemovedHiddenName(const std::string& path);

private:
    void serve(struct fuse* fuseObject);
    void raiseReadAhead();
    void releaseLeftoverHandles();
    void finishUnmount();
    // After the volume left this mount namespace: ends the session when the kernel does not. A copy of
    // the mount that another mount namespace holds (a program started in a namespace of its own after the
    // mount, as sandboxes and services are) keeps the volume served, and no unmount from here reaches it.
    void endSessionHeldElsewhere();
    // A file removed while open lives under a hidden name until its last open is released, and then its
    // removal reaches the delegate here: libfuse counts an open as ended only after the delegate's release
    // returned, so a removal that comes while a release is still being served is hidden, and libfuse may
    // never remove that name. When no open of ours is left at the hidden name, it is removed through the
    // delegate now; libfuse's own later unlink of it is then answered as done.
    void removeHiddenIfUnused(const std::string& hiddenPath);
    bool isOpenLocked(const std::string& path) const REQUIRES(m_mutex);

    // Set once in the constructor.
    std::shared_ptr<DKFuseDelegateProtocol> m_delegate;
    GMUserFileSystemTuning m_tuning;
    mutable Mutex m_mutex;
    std::condition_variable_any m_stateChanged;
    GMUserFileSystemCallbacks m_callbacks GUARDED_BY(m_mutex);
    std::filesystem::path m_mountPath GUARDED_BY(m_mutex);
    struct fuse* m_fuse GUARDED_BY(m_mutex) = nullptr;
    std::thread m_thread GUARDED_BY(m_mutex);
    enum class State { created, mounting, mounted, failed, unmounted };
    State m_state GUARDED_BY(m_mutex) = State::created;
    bool m_willUnmountSent GUARDED_BY(m_mutex) = false;
    std::unordered_set<OpenHandle*> m_handles GUARDED_BY(m_mutex);
    std::unordered_set<std::string> m_hiddenNames GUARDED_BY(m_mutex);         // hidden names of removed files still open
    std::unordered_set<std::string> m_removedHiddenNames GUARDED_BY(m_mutex);  // removed here; libfuse's unlink is answered as done
};
