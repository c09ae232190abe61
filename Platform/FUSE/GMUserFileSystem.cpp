// libfuse3 high-level path API behind DKFuseDelegateProtocol. Lock order: m_lifetimeMutex, then m_mutex.
// m_lifetimeMutex keeps the libfuse object alive while an invalidation uses it; m_mutex guards the state.
#define FUSE_USE_VERSION 312

#include "Platform/FUSE/GMUserFileSystem.h"

#include <fuse3/fuse.h>
#include <fuse3/fuse_lowlevel.h>
#include <linux/fuse.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <shared_mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "Platform/FUSE/FuseConnectionControl.h"
#include "Platform/FileSystem/PosixError.h"

extern char** environ;

namespace {

// How many FUSE objects this process holds. libfuse makes the key of its per-thread request context with
// the first one and deletes it with the last: without one, fuse_get_context() reads an unmade key and may
// answer another library's pointer.
std::atomic<int> g_fuseObjects{0};

constexpr const char* kPOSIXDomain = kPOSIXErrorDomain;
// How long an unmount lets the kernel end the volume's session before it ends the session itself. The
// kernel ends it within the unmount of the volume's last mount, so this is only waited when a mount of the
// volume is left elsewhere.
constexpr auto kKernelSessionEndWait = std::chrono::seconds(1);

SharedMutex& lifetimeMutex()
{
    // One per process is enough: it is only held to invalidate or to destroy a libfuse object.
    static SharedMutex mutex;
    return mutex;
}

Error hostError(int code, std::string message)
{
    return Error{kPOSIXDomain, code, std::move(message)};
}

// The one mapping from our error values to error numbers.
int toErrno(const Error& error)
{
    if (error.domain == kPOSIXDomain && error.code > 0)
        return error.code;
    return EIO;
}

GMUserFileSystem& host()
{
    return *static_cast<GMUserFileSystem*>(fuse_get_context()->private_data);
}

// ENAMETOOLONG when a component of the path is longer than the longest name.
bool nameTooLong(const char* path)
{
    if (!path)
        return false;
    std::size_t run = 0;
    for (const char* c = path; *c; ++c) {
        if (*c == '/') {
            run = 0;
            continue;
        }
        if (++run > kFuseMaximumNameLength)
            return true;
    }
    return false;
}

GMUserFileSystem::OpenHandle* handleOf(const fuse_file_info* fi)
{
    return fi ? reinterpret_cast<GMUserFileSystem::OpenHandle*>(fi->fh) : nullptr;
}

// The path of a request that came through an open: libfuse passes none for those (nullpath_ok), so
// the host answers the open's path, which it keeps current across renames.
std::string pathOf(const char* path, const fuse_file_info* fi)
{
    if (path)
        return path;
    if (auto* handle = handleOf(fi))
        return host().currentPath(*handle);
    return {};
}

DKFuseDelegateProtocol::UserData userDataOf(const fuse_file_info* fi)
{
    auto* handle = handleOf(fi);
    return handle ? handle->userData : nullptr;
}

timespec toTimespec(std::chrono::system_clock::time_point time)
{
    auto since = time.time_since_epoch();
    auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

std::chrono::system_clock::time_point fromTimespec(const timespec& time)
{
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(time.tv_sec) +
                                                                        std::chrono::nanoseconds(time.tv_nsec)));
}

void fillStat(const FuseItemAttributes& attributes, struct stat* st)
{
    std::memset(st, 0, sizeof *st);
    mode_t type = S_IFREG;
    switch (attributes.type) {
    case FuseItemType::directory: type = S_IFDIR; break;
    case FuseItemType::symbolicLink: type = S_IFLNK; break;
    case FuseItemType::regular:
    case FuseItemType::other: type = S_IFREG; break;
    }
    st->st_mode = type | (attributes.permissions & 07777);
    st->st_size = static_cast<off_t>(attributes.size);
    st->st_nlink = attributes.linkCount;
    st->st_uid = attributes.ownerAccountID;
    st->st_gid = attributes.groupOwnerAccountID;
    // The preferred write size of a file is the largest request, so that programs that size their
    // writes by it (cp, stdio's buffers) send few large requests rather than many of 4 KiB or 128 KiB.
    st->st_blksize = type == S_IFREG ? static_cast<blksize_t>(std::max<std::size_t>(host().tuning().maxRequestSize, 4096)) : 4096;
    st->st_blocks = static_cast<blkcnt_t>((attributes.size + 511) / 512);
    if (attributes.inode)
        st->st_ino = *attributes.inode;
    st->st_atim = toTimespec(attributes.accessDate);
    st->st_mtim = toTimespec(attributes.modificationDate);
    st->st_ctim = toTimespec(attributes.changeDate);
}

void* onInit(fuse_conn_info* conn, fuse_config* cfg)
{
    auto& self = host();
    const auto& tuning = self.tuning();
    cfg->entry_timeout = tuning.entryTimeout.count();
    cfg->attr_timeout = tuning.attributeTimeout.count();
    cfg->negative_timeout = tuning.negativeTimeout.count();
    // A file removed while open is renamed to a hidden name until its last close, so that the open keeps
    // working (attributes, reads, writes) as POSIX wants; the file systems treat that rename as the removal.
    cfg->hard_remove = 0;
    cfg->nullpath_ok = 1;
    cfg->use_ino = 0;
    cfg->kernel_cache = 0;  // page cache kept per open (keep_cache), not blindly
    cfg->auto_cache = 0;
    conn->max_write = static_cast<unsigned>(tuning.maxRequestSize);
    conn->max_readahead = static_cast<unsigned>(tuning.maxRequestSize);
    if (conn->capable & FUSE_CAP_SPLICE_READ)
        conn->want &= ~FUSE_CAP_SPLICE_READ;
    // Listings always carry their entries' attributes (the kernel would otherwise ask for them only in
    // the first part of a listing, and look every other item up on its own).
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    return &self;
}

int onGetattr(const char* path, struct stat* st, fuse_file_info* fi)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().attributesOfItemAtPath(pathOf(path, fi), userDataOf(fi));
    if (!result)
        return -toErrno(result.error());
    fillStat(*result, st);
    return 0;
}

int onReadlink(const char* path, char* buffer, size_t size)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().destinationOfSymbolicLinkAtPath(path);
    if (!result)
        return -toErrno(result.error());
    if (size == 0)
        return -EINVAL;
    std::size_t count = std::min(result->size(), size - 1);
    std::memcpy(buffer, result->data(), count);
    buffer[count] = '\0';
    return 0;
}

int onMkdir(const char* path, mode_t mode)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    FuseSetAttributes attributes;
    attributes.permissions = mode & 07777;
    auto result = host().delegate().createDirectoryAtPath(path, attributes);
    return result ? 0 : -toErrno(result.error());
}

int onUnlink(const char* path)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    if (host().takeRemovedHiddenName(path))
        return 0;
    auto result = host().delegate().removeItemAtPath(path);
    return result ? 0 : -toErrno(result.error());
}

int onRmdir(const char* path)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().removeDirectoryAtPath(path);
    return result ? 0 : -toErrno(result.error());
}

int onSymlink(const char* target, const char* path)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().createSymbolicLinkAtPath(path, target);
    return result ? 0 : -toErrno(result.error());
}

int onRename(const char* source, const char* destination, unsigned int flags)
{
    if (nameTooLong(source) || nameTooLong(destination))
        return -ENAMETOOLONG;
    FuseMoveOptions options = FuseMoveOptions::none;
    if (flags == RENAME_EXCHANGE)
        options = FuseMoveOptions::swap;
    else if (flags == RENAME_NOREPLACE)
        options = FuseMoveOptions::exclusive;
    else if (flags != 0)
        return -EINVAL;
    auto result = host().delegate().moveItemAtPath(source, destination, options);
    if (!result)
        return -toErrno(result.error());
    host().renameHandles(source, destination, options == FuseMoveOptions::swap);
    return 0;
}

int onLink(const char* path, const char* newPath)
{
    if (nameTooLong(path) || nameTooLong(newPath))
        return -ENAMETOOLONG;
    auto result = host().delegate().linkItemAtPath(path, newPath);
    return result ? 0 : -toErrno(result.error());
}

int setAttributes(const char* path, const FuseSetAttributes& attributes, fuse_file_info* fi)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().setAttributes(attributes, pathOf(path, fi), userDataOf(fi));
    return result ? 0 : -toErrno(result.error());
}

int onChmod(const char* path, mode_t mode, fuse_file_info* fi)
{
    FuseSetAttributes attributes;
    attributes.permissions = mode & 07777;
    return setAttributes(path, attributes, fi);
}

int onChown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    FuseSetAttributes attributes;
    if (uid != static_cast<uid_t>(-1))
        attributes.ownerAccountID = uid;
    if (gid != static_cast<gid_t>(-1))
        attributes.groupOwnerAccountID = gid;
    if (attributes.empty())
        return 0;
    return setAttributes(path, attributes, fi);
}

int onTruncate(const char* path, off_t size, fuse_file_info* fi)
{
    if (size < 0)
        return -EINVAL;
    FuseSetAttributes attributes;
    attributes.size = static_cast<std::uint64_t>(size);
    return setAttributes(path, attributes, fi);
}

int onUtimens(const char* path, const timespec tv[2], fuse_file_info* fi)
{
    FuseSetAttributes attributes;
    auto now = std::chrono::system_clock::now();
    auto pick = [&](const timespec& time) -> std::optional<std::chrono::system_clock::time_point> {
        if (time.tv_nsec == UTIME_OMIT)
            return std::nullopt;
        if (time.tv_nsec == UTIME_NOW)
            return now;
        return fromTimespec(time);
    };
    if (tv) {
        attributes.accessDate = pick(tv[0]);
        attributes.modificationDate = pick(tv[1]);
    } else {
        attributes.accessDate = now;
        attributes.modificationDate = now;
    }
    if (attributes.empty())
        return 0;
    return setAttributes(path, attributes, fi);
}

int finishOpen(const char* path, DKFuseDelegateProtocol::UserData userData, fuse_file_info* fi)
{
    fi->keep_cache = userData && userData->keepsKernelCache() ? 1 : 0;
    if (userData && userData->bypassesKernelCache()) {
        fi->keep_cache = 0;
        fi->direct_io = 1;
    }
    fi->fh = host().registerHandle(path, std::move(userData));
    return 0;
}

int onOpen(const char* path, fuse_file_info* fi)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().openFileAtPath(path, fi->flags);
    if (!result)
        return -toErrno(result.error());
    return finishOpen(path, std::move(*result), fi);
}

int onCreate(const char* path, mode_t mode, fuse_file_info* fi)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    FuseSetAttributes attributes;
    attributes.permissions = mode & 07777;
    auto result = host().delegate().createFileAtPath(path, attributes, fi->flags);
    if (!result)
        return -toErrno(result.error());
    return finishOpen(path, std::move(*result), fi);
}

int onRead(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    auto result = host().delegate().readFileAtPath(pathOf(path, fi), userDataOf(fi), buffer, size, offset);
    if (!result)
        return -toErrno(result.error());
    return static_cast<int>(std::min<std::size_t>(*result, size));
}

// What keeps the descriptor of the read this thread answers now open until its reply has gone (libfuse
// writes the reply on the thread that served the request, right after onReadBuf returns).
thread_local std::shared_ptr<const void> tReplyKeepAlive;

// Reads of an open that names its own copy of the file are answered from that descriptor (libfuse reads
// it into the reply, or splices it); the others through the delegate.
int onReadBuf(const char* path, fuse_bufvec** bufferOut, size_t size, off_t offset, fuse_file_info* fi)
{
    auto userData = userDataOf(fi);
    auto* vector = static_cast<fuse_bufvec*>(std::malloc(sizeof(fuse_bufvec)));
    if (!vector)
        return -ENOMEM;
    if (auto descriptor = userData ? userData->readDescriptor() : std::nullopt; descriptor && descriptor->fd >= 0) {
        *vector = FUSE_BUFVEC_INIT(size);
        vector->buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
        vector->buf[0].fd = descriptor->fd;
        vector->buf[0].pos = offset;
        tReplyKeepAlive = std::move(descriptor->keepAlive);
        *bufferOut = vector;
        return 0;
    }
    auto* memory = static_cast<char*>(std::malloc(std::max<size_t>(size, 1)));
    if (!memory) {
        std::free(vector);
        return -ENOMEM;
    }
    auto result = host().delegate().readFileAtPath(pathOf(path, fi), userData, memory, size, offset);
    if (!result) {
        std::free(memory);
        std::free(vector);
        return -toErrno(result.error());
    }
    *vector = FUSE_BUFVEC_INIT(std::min<std::size_t>(*result, size));
    vector->buf[0].mem = memory;
    *bufferOut = vector;  // libfuse frees the vector and the memory after the reply
    return 0;
}

int onWrite(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    auto result = host().delegate().writeFileAtPath(pathOf(path, fi), userDataOf(fi), buffer, size, offset);
    if (!result)
        return -toErrno(result.error());
    return static_cast<int>(std::min<std::size_t>(*result, size));
}

int onStatfs(const char* path, struct statvfs* st)
{
    auto result = host().delegate().attributesOfFileSystemForPath(path ? path : "/");
    if (!result)
        return -toErrno(result.error());
    std::memset(st, 0, sizeof *st);
    st->f_bsize = result->blockSize;
    st->f_frsize = result->blockSize;
    st->f_blocks = result->totalBlocks;
    st->f_bfree = result->freeBlocks;
    st->f_bavail = result->availableBlocks;
    st->f_files = result->totalNodes;
    st->f_ffree = result->freeNodes;
    st->f_favail = result->freeNodes;
    st->f_namemax = std::min<std::uint64_t>(result->maximumNameLength, kFuseMaximumNameLength);
    return 0;
}

// Every close(2) of a descriptor of an open; the host keeps no state for it.
int onFlush(const char* path, fuse_file_info* fi)
{
    auto result = host().delegate().flushFileAtPath(pathOf(path, fi), userDataOf(fi));
    return result ? 0 : -toErrno(result.error());
}

int onRelease(const char* path, fuse_file_info* fi)
{
    host().releaseHandle(fi->fh, path);
    return 0;
}

int onSetxattr(const char* path, const char* name, const char* value, size_t size, int flags)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto options = static_cast<FuseXattrOptions>(static_cast<unsigned>(flags) & 3u);
    auto result = host().delegate().setExtendedAttribute(name, path, std::string(value, size), 0, options);
    return result ? 0 : -toErrno(result.error());
}

int onGetxattr(const char* path, const char* name, char* value, size_t size)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().valueOfExtendedAttribute(name, path, 0);
    if (!result)
        return -toErrno(result.error());
    if (result->size() > INT_MAX)
        return -E2BIG;
    if (size == 0)
        return static_cast<int>(result->size());
    if (result->size() > size)
        return -ERANGE;
    std::memcpy(value, result->data(), result->size());
    return static_cast<int>(result->size());
}

int onListxattr(const char* path, char* list, size_t size)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().extendedAttributesOfItemAtPath(path);
    if (!result)
        return -toErrno(result.error());
    std::string joined;
    for (const auto& name : *result) {
        joined += name;
        joined.push_back('\0');
    }
    if (size == 0)
        return static_cast<int>(joined.size());
    if (joined.size() > size)
        return -ERANGE;
    std::memcpy(list, joined.data(), joined.size());
    return static_cast<int>(joined.size());
}

int onRemovexattr(const char* path, const char* name)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    auto result = host().delegate().removeExtendedAttribute(name, path);
    return result ? 0 : -toErrno(result.error());
}

// A folder's open: kept with the file opens so its path follows renames (libfuse passes none to readdir)
// and so it is freed when the session ends before the kernel's background release arrives.
int onOpendir(const char* path, fuse_file_info* fi)
{
    if (nameTooLong(path))
        return -ENAMETOOLONG;
    fi->fh = host().registerHandle(path ? path : "/", nullptr, GMUserFileSystem::OpenHandle::Kind::folder);
    return 0;
}

int onReleasedir(const char* path, fuse_file_info* fi)
{
    host().releaseHandle(fi->fh, path);
    fi->fh = 0;
    return 0;
}

int onReaddir(const char* path, void* buffer, fuse_fill_dir_t filler, off_t offset, fuse_file_info* fi, fuse_readdir_flags flags)
{
    auto& self = host();
    std::string folder = path ? std::string(path) : pathOf(nullptr, fi);
    if (folder.empty())
        folder = "/";
    // The kernel reads a long listing in several requests, each from the offset where the previous one
    // ended: the names are read at the first (offset 0, also after a rewind) and kept with the open (the
    // requests of one open come one at a time).
    auto* handle = handleOf(fi);
    std::vector<std::string> unkept;
    std::vector<std::string>& names = handle ? handle->listing : unkept;
    if (offset == 0 || !handle) {
        if (handle)
            handle->carriedAttributes.reset();
        auto result = self.delegate().contentsOfDirectoryAtPath(folder);
        if (!result)
            return -toErrno(result.error());
        names.clear();
        names.reserve(result->size() + 2);
        names.emplace_back(".");
        names.emplace_back("..");
        for (auto& name : *result) {
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
                name.find('\0') != std::string::npos)
                continue;
            names.push_back(std::move(name));
        }
    }
    // Every entry carries what a lookup of it would answer, so that a walk which stats what it lists
    // (find, ls -l, a file manager) costs one request per part of a listing instead of one per item. An
    // entry whose attributes cannot be read goes without them (its own lookup will tell why).
    const bool withAttributes = (flags & FUSE_READDIR_PLUS) != 0;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (auto index = static_cast<std::size_t>(std::max<off_t>(offset, 0)); index < names.size(); ++index) {
        const auto& name = names[index];
        struct stat st {};
        const struct stat* attributes = nullptr;
        auto fillFlags = static_cast<fuse_fill_dir_flags>(0);
        if (withAttributes && index >= 2) {
            if (handle && handle->carriedAttributes && handle->carriedIndex == index &&
                std::chrono::steady_clock::now() - handle->carriedAt < self.tuning().attributeTimeout) {
                // Read for the previous part, which it no longer fitted in.
                st = *handle->carriedAttributes;
                attributes = &st;
                fillFlags = FUSE_FILL_DIR_PLUS;
            } else if (auto item = self.delegate().attributesOfItemAtPath(prefix + name, nullptr)) {
                fillStat(*item, &st);
                attributes = &st;
                fillFlags = FUSE_FILL_DIR_PLUS;
            }
        }
        if (handle)
            handle->carriedAttributes.reset();
        // Full: the kernel asks again from this entry on (with what was read of it, when anything was).
        if (filler(buffer, name.c_str(), attributes, static_cast<off_t>(index + 1), fillFlags) != 0) {
            if (handle && attributes) {
                handle->carriedIndex = index;
                handle->carriedAttributes = st;
                handle->carriedAt = std::chrono::steady_clock::now();
            }
            break;
        }
    }
    return 0;
}

int onFallocate(const char* path, int mode, off_t offset, off_t length, fuse_file_info* fi)
{
    auto result = host().delegate().preallocateFileAtPath(pathOf(path, fi), userDataOf(fi), mode, offset, length);
    return result ? 0 : -toErrno(result.error());
}

fuse_operations makeOperations()
{
    fuse_operations ops{};
    ops.init = onInit;
    ops.getattr = onGetattr;
    ops.readlink = onReadlink;
    ops.mkdir = onMkdir;
    ops.unlink = onUnlink;
    ops.rmdir = onRmdir;
    ops.symlink = onSymlink;
    ops.rename = onRename;
    ops.link = onLink;
    ops.chmod = onChmod;
    ops.chown = onChown;
    ops.truncate = onTruncate;
    ops.utimens = onUtimens;
    ops.open = onOpen;
    ops.create = onCreate;
    ops.read = onRead;
    ops.read_buf = onReadBuf;
    ops.write = onWrite;
    ops.statfs = onStatfs;
    ops.flush = onFlush;
    ops.release = onRelease;
    ops.setxattr = onSetxattr;
    ops.getxattr = onGetxattr;
    ops.listxattr = onListxattr;
    ops.removexattr = onRemovexattr;
    ops.opendir = onOpendir;
    ops.releasedir = onReleasedir;
    ops.readdir = onReaddir;
    ops.fallocate = onFallocate;
    return ops;
}

// Runs fusermount3 -u [-z] for an unprivileged unmount; answers its exit status.
int runFusermount(const std::filesystem::path& path, bool lazy)
{
    std::string program = "fusermount3";
    std::vector<std::string> arguments{program, lazy ? "-uz" : "-u", path.string()};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 || pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// libfuse keeps its own record of every open folder (the listing buffer) and frees it only when the
// kernel's release of the folder arrives; the kernel sends that release in the background and drops it
// when the connection ends first (an unmount while the folder is open, or just before its release). The
// session's reads and writes pass through here so the folder opens libfuse answered are known; those
// still open when the session ends are released through libfuse then, as the kernel would have.
class FolderOpenWatcher {
    struct RequestSpin;

public:
    static FolderOpenWatcher& shared()
    {
        static auto* watcher = new FolderOpenWatcher;  // used by request threads until the very end
        return *watcher;
    }

    // Before the session serves requests; `mountPath`: where it was just mounted.
    bool attach(struct fuse* fuseObject, const std::filesystem::path& mountPath, const GMUserFileSystemTuning& tuning)
    {
        fuse_session* session = fuse_get_session(fuseObject);
        {
            MutexLock lock(m_mutex);
            m_sessions[fuseObject];
        }
        static const fuse_custom_io kIO{&FolderOpenWatcher::writeReply, &FolderOpenWatcher::readRequest, nullptr,
                                        nullptr};
        // A volume detached while in use must still end from here (see stop): its reads would otherwise
        // wait for as long as a program holds a file open. The kernel's abort of the connection ends them,
        // and the request threads keep a plain blocking read of the device, which one request wakes one
        // thread from. Where the connection cannot be aborted from here, the threads wait for the device
        // or the session's wake-up instead, on a non-blocking device.
        const int device = fuse_session_fd(session);
        std::optional<unsigned> connection;
        if (FuseConnectionControl::isAvailable())
            connection = FuseConnectionControl::connectionOfMountAt(mountPath);
        int wake = -1;
        if (!connection) {
            wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            const int flags = ::fcntl(device, F_GETFL);
            if (wake < 0 || flags < 0 || ::fcntl(device, F_SETFL, flags | O_NONBLOCK) != 0) {
                if (wake >= 0)
                    ::close(wake);
                detach(fuseObject);
                return false;
            }
        }
        {
            MutexLock lock(m_mutex);
            m_sessions[fuseObject].wake = wake;
            m_sessions[fuseObject].connection = connection;
            m_sessions[fuseObject].spin = RequestSpin::forTuning(tuning);
        }
        if (fuse_session_custom_io(session, &kIO, device) != 0) {
            detach(fuseObject);
            return false;
        }
        return true;
    }
    // Ends the session's serving: every request thread's read answers as for an unmounted volume.
    void stop(struct fuse* fuseObject)
    {
        std::optional<unsigned> connection;
        {
            MutexLock lock(m_mutex);
            auto found = m_sessions.find(fuseObject);
            if (found == m_sessions.end())
                return;
            if (found->second.wake >= 0)
                (void)::eventfd_write(found->second.wake, 1);
            connection = found->second.connection;
        }
        if (connection)
            (void)FuseConnectionControl::abortConnection(*connection);
    }
    // After the session stopped serving: releases the folders still open, then forgets the session.
    void releaseLeftovers(struct fuse* fuseObject)
    {
        std::map<std::uint64_t, std::uint64_t> open;  // libfuse's handle -> the folder's node
        {
            MutexLock lock(m_mutex);
            auto found = m_sessions.find(fuseObject);
            if (found == m_sessions.end())
                return;
            open.swap(found->second.open);
        }
        fuse_session* session = fuse_get_session(fuseObject);
        for (const auto& [handle, node] : open) {
            struct {
                fuse_in_header header;
                fuse_release_in release;
            } request{};
            request.header.len = sizeof request;
            request.header.opcode = FUSE_RELEASEDIR;
            request.header.unique = kSyntheticUnique;
            request.header.nodeid = node;
            request.release.fh = handle;
            fuse_buf buffer{};
            buffer.size = sizeof request;
            buffer.mem = &request;
            fuse_session_process_buf(session, &buffer);
        }
    }
    void detach(struct fuse* fuseObject)
    {
        MutexLock lock(m_mutex);
        if (auto found = m_sessions.find(fuseObject); found != m_sessions.end()) {
            m_pendingFolderReplies -=
                static_cast<int>(found->second.opening.size() + found->second.releasing.size());
            if (found->second.wake >= 0)
                ::close(found->second.wake);  // no request thread is left to wait on it
            m_sessions.erase(found);
        }
    }

private:
    // The unique value of the releases made here; their replies go nowhere.
    static constexpr std::uint64_t kSyntheticUnique = ~std::uint64_t{0};
    // A request thread that has just answered looks for the next request for a moment before it sleeps.
    // A program working through files (a copy: look-up, create, write, close, one after the other) sends
    // its next request within tens of microseconds of the answer, and a thread asleep is woken on another
    // processor, which costs more than that where idle processors halt (virtual machines). Only a few
    // threads look at once, and none where there are few processors, which the looking would take from
    // the program.
    struct RequestSpin {
        std::chrono::nanoseconds window;
        int limit = 0;
        std::atomic<int> active{0};

        static std::shared_ptr<RequestSpin> forTuning(const GMUserFileSystemTuning& tuning)
        {
            const int processors = static_cast<int>(std::thread::hardware_concurrency());
            const int limit = std::min(static_cast<int>(tuning.requestLookingThreads), processors / 4);
            if (limit <= 0 || tuning.requestLookTime <= std::chrono::microseconds::zero())
                return nullptr;
            auto spin = std::make_shared<RequestSpin>();
            spin->window = tuning.requestLookTime;
            spin->limit = limit;
            return spin;
        }
        // Returns once a request (or the session's end) is there, the window has passed, or enough
        // other threads look already; the caller then waits as it would have.
        void lookBriefly(int device, int wake)
        {
            int looking = active.load(std::memory_order_relaxed);
            do {
                if (looking >= limit)
                    return;
            } while (!active.compare_exchange_weak(looking, looking + 1, std::memory_order_relaxed));
            const auto until = std::chrono::steady_clock::now() + window;
            pollfd waits[2] = {{device, POLLIN, 0}, {wake, POLLIN, 0}};
            const nfds_t count = wake >= 0 ? 2 : 1;
            while (::poll(waits, count, 0) == 0 && std::chrono::steady_clock::now() < until) {
            }
            active.fetch_sub(1, std::memory_order_relaxed);
        }
    };
    struct Session {
        std::unordered_map<std::uint64_t, std::uint64_t> opening;  // request -> folder node
        // Folder releases read and not answered yet: request -> libfuse's handle. A release counts as done
        // only once libfuse answers it: a request thread that reads one just as the session ends drops it
        // unserved, and the folder is then still open in libfuse.
        std::unordered_map<std::uint64_t, std::uint64_t> releasing;
        std::map<std::uint64_t, std::uint64_t> open;               // libfuse's handle -> folder node
        std::optional<unsigned> connection;  // the kernel's connection, which stop aborts
        int wake = -1;  // without a connection: an eventfd, readable once the session is to end (stop)
        std::shared_ptr<RequestSpin> spin;  // none: request threads sleep as soon as nothing is there
    };
    // What a request thread needs of the session it serves: its wake-up and its looking for requests.
    // Each thread serves one session for its whole life, so the look-up is made once per thread.
    struct ThreadSession {
        struct fuse* fuseObject = nullptr;
        int wake = -1;
        std::shared_ptr<RequestSpin> spin;
    };
    const ThreadSession& threadSession(struct fuse* fuseObject)
    {
        thread_local ThreadSession tSession;
        if (tSession.fuseObject != fuseObject) {
            MutexLock lock(m_mutex);
            auto found = m_sessions.find(fuseObject);
            tSession.wake = found == m_sessions.end() ? -1 : found->second.wake;
            tSession.spin = found == m_sessions.end() ? nullptr : found->second.spin;
            tSession.fuseObject = fuseObject;
        }
        return tSession;
    }

    static ssize_t readRequest(int fd, void* buffer, size_t length, void* userData)
    {
        const ThreadSession& session = shared().threadSession(static_cast<struct fuse*>(userData));
        const int wake = session.wake;
        if (session.spin)
            session.spin->lookBriefly(fd, wake);
        ssize_t count = -1;
        if (wake < 0)
            count = ::read(fd, buffer, length);  // the device blocks; an aborted connection ends the read
        while (wake >= 0) {
            pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0)
                return -1;  // EINTR: libfuse reads again
            if (waits[1].revents != 0) {
                errno = ENODEV;  // ended from here: as for an unmounted volume, which ends the loop
                return -1;
            }
            count = ::read(fd, buffer, length);
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;  // another request thread took the request
            break;
        }
        // A forced unmount aborts the connection and the waiting reads end with ECONNABORTED, which
        // libfuse prints to standard error from each request thread before its loop cancels them; a
        // thread cancelled inside that print leaves standard error locked for the whole process. The
        // volume is gone either way: answer as for an unmounted volume, which ends the loop quietly.
        if (count < 0 && errno == ECONNABORTED)
            errno = ENODEV;
        if (count >= static_cast<ssize_t>(sizeof(fuse_in_header)))
            shared().sawRequest(static_cast<struct fuse*>(userData), buffer, static_cast<std::size_t>(count));
        return count;
    }
    static ssize_t writeReply(int fd, struct iovec* iov, int count, void* userData)
    {
        fuse_out_header header{};
        if (count >= 1 && iov[0].iov_len >= sizeof header)
            std::memcpy(&header, iov[0].iov_base, sizeof header);
        else
            return ::writev(fd, iov, count);
        if (header.unique == kSyntheticUnique)
            return static_cast<ssize_t>(header.len);
        auto* fuseObject = static_cast<struct fuse*>(userData);
        // The open is recorded before the kernel has the reply: once it has, its release can be read by
        // another request thread at once, and must find the record to remove.
        // Only while a folder open or release waits for its reply can this reply be one: the others take
        // no lock.
        std::optional<std::uint64_t> opened;
        if (header.unique != 0 && shared().m_pendingFolderReplies.load() > 0)
            opened = shared().willReply(fuseObject, header, iov, count);
        ssize_t written = ::writev(fd, iov, count);
        int error = errno;  // libfuse reads it after a failed write (an interrupted open)
        tReplyKeepAlive.reset();
        if (written < 0 && opened)
            shared().forget(fuseObject, *opened);  // the kernel did not take it: libfuse releases it itself
        errno = error;
        return written;
    }

    void sawRequest(struct fuse* fuseObject, const void* buffer, std::size_t count)
    {
        fuse_in_header header;
        std::memcpy(&header, buffer, sizeof header);
        if (header.opcode == FUSE_OPENDIR) {
            MutexLock lock(m_mutex);
            if (auto found = m_sessions.find(fuseObject); found != m_sessions.end() &&
                found->second.opening.insert_or_assign(header.unique, header.nodeid).second)
                ++m_pendingFolderReplies;  // before the request is served: its reply sees the count
        } else if (header.opcode == FUSE_RELEASEDIR && count >= sizeof header + sizeof(fuse_release_in)) {
            fuse_release_in release;
            std::memcpy(&release, static_cast<const char*>(buffer) + sizeof header, sizeof release);
            MutexLock lock(m_mutex);
            if (auto found = m_sessions.find(fuseObject); found != m_sessions.end() &&
                found->second.releasing.insert_or_assign(header.unique, release.fh).second)
                ++m_pendingFolderReplies;
        }
    }
    // A successful reply to a folder open: records the handle and answers it. The reply to a folder
    // release: libfuse has freed the folder's record, which is forgotten whether or not the kernel still
    // takes the reply.
    std::optional<std::uint64_t> willReply(struct fuse* fuseObject, const fuse_out_header& header,
                                           const struct iovec* iov, int count)
    {
        MutexLock lock(m_mutex);
        auto found = m_sessions.find(fuseObject);
        if (found == m_sessions.end())
            return std::nullopt;
        if (auto releasing = found->second.releasing.find(header.unique);
            releasing != found->second.releasing.end()) {
            found->second.open.erase(releasing->second);
            found->second.releasing.erase(releasing);
            --m_pendingFolderReplies;
            return std::nullopt;
        }
        auto opening = found->second.opening.find(header.unique);
        if (opening == found->second.opening.end())
            return std::nullopt;
        auto node = opening->second;
        found->second.opening.erase(opening);
        --m_pendingFolderReplies;
        if (header.error != 0 || count < 2 || iov[1].iov_len < sizeof(fuse_open_out))
            return std::nullopt;
        fuse_open_out open;
        std::memcpy(&open, iov[1].iov_base, sizeof open);
        found->second.open[open.fh] = node;
        return open.fh;
    }
    void forget(struct fuse* fuseObject, std::uint64_t handle)
    {
        MutexLock lock(m_mutex);
        if (auto found = m_sessions.find(fuseObject); found != m_sessions.end())
            found->second.open.erase(handle);
    }

    Mutex m_mutex;
    std::unordered_map<struct fuse*, Session> m_sessions;
    // Folder opens and releases seen and not answered yet, over all sessions (changed under m_mutex, read
    // without it).
    std::atomic<int> m_pendingFolderReplies{0};
};

}  // namespace

GMUserFileSystem::GMUserFileSystem(std::shared_ptr<DKFuseDelegateProtocol> delegate, bool, GMUserFileSystemTuning tuning)
    : m_delegate(std::move(delegate)), m_tuning(tuning)
{
}

GMUserFileSystem::~GMUserFileSystem()
{
    if (isMounted()) {
        if (!unmount(UnmountMode::normal))
            (void)unmount(UnmountMode::force);
    }
    std::thread thread;
    {
        MutexLock lock(m_mutex);
        thread = std::move(m_thread);
    }
    if (thread.joinable())
        thread.join();
}

void GMUserFileSystem::setCallbacks(GMUserFileSystemCallbacks callbacks)
{
    MutexLock lock(m_mutex);
    m_callbacks = std::move(callbacks);
}

std::vector<std::string> GMUserFileSystem::linuxMountOptions(const std::vector<std::string>& options)
{
    std::vector<std::string> result;
    bool hasName = false;
    for (const auto& option : options) {
        if (option.rfind("volname=", 0) == 0) {
            std::string name = option.substr(8);
            std::string escaped;
            for (char c : name) {
                if (c == ',' || c == '\\')
                    escaped.push_back('\\');
                escaped.push_back(c);
            }
            result.push_back("fsname=" + escaped);
            hasName = true;
        } else if (option.rfind("volicon=", 0) == 0 || option.rfind("daemon_timeout=", 0) == 0 ||
                   option == "native_xattr" || option == "novncache" || option == "nolocalcaches") {
            // Meaningful only to other platforms' hosts: extended attributes always pass through natively
            // here, and the kernel caches are governed by the time-outs and keep_cache.
        } else if (!option.empty()) {
            if (option.rfind("fsname=", 0) == 0)
                hasName = true;
            result.push_back(option);
        }
    }
    if (!hasName)
        result.push_back("fsname=orvanefs");
    result.push_back("subtype=orvanefs");
    result.push_back("default_permissions");
    return result;
}

void GMUserFileSystem::mountAtPath(const std::filesystem::path& mountPath, const std::vector<std::string>& options)
{
    GMUserFileSystemCallbacks callbacks;
    {
        MutexLock lock(m_mutex);
        if (m_state != State::created)
            return;
        m_state = State::mounting;
        m_mountPath = mountPath;
        callbacks = m_callbacks;
    }
    auto fail = [&](Error error) {
        {
            MutexLock lock(m_mutex);
            m_state = State::failed;
        }
        m_stateChanged.notify_all();
        if (callbacks.mountFailed)
            callbacks.mountFailed(error);
    };

    std::string joined;
    for (const auto& option : linuxMountOptions(options)) {
        if (!joined.empty())
            joined += ',';
        joined += option;
    }
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_opt_add_arg(&args, "orvanefs");
    fuse_opt_add_arg(&args, "-o");
    fuse_opt_add_arg(&args, joined.c_str());
    static const fuse_operations kOperations = makeOperations();
    struct fuse* fuseObject = fuse_new(&args, &kOperations, sizeof kOperations, this);
    fuse_opt_free_args(&args);
    if (!fuseObject)
        return fail(hostError(EINVAL, "the file system could not be created with options " + joined));
    ++g_fuseObjects;
    if (fuse_mount(fuseObject, mountPath.c_str()) != 0) {
        --g_fuseObjects;
        fuse_destroy(fuseObject);
        return fail(hostError(EIO, "mounting at " + mountPath.string() + " failed"));
    }
    if (!FolderOpenWatcher::shared().attach(fuseObject, mountPath, m_tuning)) {
        fuse_unmount(fuseObject);
        --g_fuseObjects;
        fuse_destroy(fuseObject);
        return fail(hostError(EIO, "the session at " + mountPath.string() + " could not be watched"));
    }
    MutexLock lock(m_mutex);
    m_fuse = fuseObject;
    m_thread = std::thread([this, fuseObject] { serve(fuseObject); });
}

void GMUserFileSystem::raiseReadAhead()
{
    // The kernel caps read-ahead at 128 KiB whatever the mount asks; the device's own setting raises it so
    // sequential reads arrive as requests of the configured size. Best effort (needs root).
    struct stat st{};
    if (::stat(mountPath().c_str(), &st) != 0)
        return;
    auto setting = std::filesystem::path("/sys/class/bdi") /
                   (std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev))) / "read_ahead_kb";
    std::ofstream file(setting);
    if (file)
        file << (m_tuning.maxRequestSize / 1024);
}

void GMUserFileSystem::serve(struct fuse* fuseObject)
{
    GMUserFileSystemCallbacks callbacks;
    {
        MutexLock lock(m_mutex);
        callbacks = m_callbacks;
    }
    // The volume counts as mounted once it answers (the stat in raiseReadAhead needs the request threads
    // below), so a didMount handler may use the volume at once.
    std::thread announce([this, callbacks] {
        raiseReadAhead();
        bool mounted = false;
        {
            MutexLock lock(m_mutex);
            if (m_state == State::mounting) {
                m_state = State::mounted;
                mounted = true;
            }
        }
        m_stateChanged.notify_all();
        if (mounted && callbacks.didMount)
            callbacks.didMount();
    });
    fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, m_tuning.maxThreads);
    fuse_loop_cfg_set_idle_threads(config, m_tuning.maxIdleThreads);
    fuse_loop_cfg_set_clone_fd(config, 0);
    fuse_loop_mt(fuseObject, config);
    fuse_loop_cfg_destroy(config);
    announce.join();

    bool sendWillUnmount = false;
    {
        MutexLock lock(m_mutex);
        sendWillUnmount = !m_willUnmountSent;
        m_willUnmountSent = true;
    }
    if (sendWillUnmount && callbacks.willUnmount)
        callbacks.willUnmount();
    // No request thread runs any more: what the kernel never released is released here.
    FolderOpenWatcher::shared().releaseLeftovers(fuseObject);
    FolderOpenWatcher::shared().detach(fuseObject);
    releaseLeftoverHandles();
    {
        WriterMutexLock lifetime(lifetimeMutex());
        {
            MutexLock lock(m_mutex);
            m_fuse = nullptr;
        }
        fuse_unmount(fuseObject);
        --g_fuseObjects;
        fuse_destroy(fuseObject);
    }
    {
        MutexLock lock(m_mutex);
        m_state = State::unmounted;
    }
    m_stateChanged.notify_all();
    if (callbacks.didUnmount)
        callbacks.didUnmount();
}

Status GMUserFileSystem::unmount(UnmountMode mode)
{
    GMUserFileSystemCallbacks callbacks;
    std::filesystem::path path;
    bool sendWillUnmount = false;
    {
        MutexLock lock(m_mutex);
        if (m_state != State::mounted)
            return makeUnexpected(hostError(EINVAL, "not mounted"));
        sendWillUnmount = !m_willUnmountSent;
        m_willUnmountSent = true;
        callbacks = m_callbacks;
        path = m_mountPath;
    }
    if (sendWillUnmount && callbacks.willUnmount)
        callbacks.willUnmount();
    bool lazy = mode != UnmountMode::normal;
    if (mode == UnmountMode::force) {
        // The session ends from here too: a volume detached earlier while in use is served for as long as
        // a program holds a file open in it, and no path reaches it any more for an unmount. The serving
        // thread then unmounts what is still mounted.
        {
            ReaderMutexLock lifetime(lifetimeMutex());
            struct fuse* fuseObject = nullptr;
            {
                MutexLock lock(m_mutex);
                fuseObject = m_fuse;
            }
            if (fuseObject)
                FolderOpenWatcher::shared().stop(fuseObject);
        }
        // MNT_FORCE aborts the FUSE connection before the unmount is tried; the detach below then
        // removes the volume even while it is in use.
        (void)::umount2(path.c_str(), MNT_FORCE);
    }
    int code = 0;
    if (::umount2(path.c_str(), lazy ? MNT_DETACH : 0) != 0) {
        code = errno;
        if (mode == UnmountMode::force && code == EINVAL)
            code = 0;  // the forced attempt already unmounted it
        else if (code == EPERM && runFusermount(path, lazy) == 0)
            code = 0;
    }
    if (code != 0 && mode != UnmountMode::force) {
        MutexLock lock(m_mutex);
        m_willUnmountSent = false;
        return makeUnexpected(hostError(code, "unmounting " + path.string() + " failed: " + std::strerror(code)));
    }
    if (mode == UnmountMode::lazy)
        return {};
    if (mode == UnmountMode::normal)
        endSessionHeldElsewhere();
    std::thread thread;
    {
        MutexLock lock(m_mutex);
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            thread = std::move(m_thread);
    }
    if (thread.joinable())
        thread.join();
    return {};
}

void GMUserFileSystem::endSessionHeldElsewhere()
{
    ReaderMutexLock lifetime(lifetimeMutex());
    struct fuse* fuseObject = nullptr;
    {
        MutexLock lock(m_mutex);
        fuseObject = m_fuse;
    }
    if (!fuseObject)
        return;  // the session has ended already
    // The kernel ends the connection within the unmount of the volume's last mount, and the device then
    // reports an error; while the connection lives, a mount of the volume is left somewhere.
    pollfd device{fuse_session_fd(fuse_get_session(fuseObject)), 0, 0};
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kKernelSessionEndWait);
    int ready = 0;
    while ((ready = ::poll(&device, 1, static_cast<int>(wait.count()))) < 0 && errno == EINTR) {
    }
    if (ready > 0 && (device.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return;
    fuse_exit(fuseObject);
    FolderOpenWatcher::shared().stop(fuseObject);  // wakes the request threads from their reads
}

Status GMUserFileSystem::invalidateItemAtPath(const std::string& path)
{
    ReaderMutexLock lifetime(lifetimeMutex());
    struct fuse* fuseObject = nullptr;
    {
        MutexLock lock(m_mutex);
        fuseObject = m_fuse;
    }
    if (!fuseObject)
        return makeUnexpected(hostError(EINVAL, "not mounted"));
    int result = fuse_invalidate_path(fuseObject, path.c_str());
    // A path the kernel never looked up has nothing cached.
    if (result != 0 && result != -ENOENT)
        return makeUnexpected(hostError(-result, "invalidating " + path + " failed"));
    return {};
}

bool GMUserFileSystem::waitUntilMounted(std::chrono::milliseconds timeout)
{
    MutexLock lock(m_mutex);
    m_stateChanged.wait_for(lock, timeout, [&]() REQUIRES(m_mutex) { return m_state != State::created && m_state != State::mounting; });
    return m_state == State::mounted;
}

FuseContext GMUserFileSystem::currentContext()
{
    if (g_fuseObjects.load() == 0)
        return {};  // no request of ours can be running on this thread
    fuse_context* context = fuse_get_context();
    if (!context || !context->fuse)
        return {};
    return FuseContext{context->pid, context->uid, context->gid};
}

bool GMUserFileSystem::isMounted() const
{
    MutexLock lock(m_mutex);
    return m_state == State::mounted;
}

std::filesystem::path GMUserFileSystem::mountPath() const
{
    MutexLock lock(m_mutex);
    return m_mountPath;
}

std::size_t GMUserFileSystem::openHandleCount() const
{
    MutexLock lock(m_mutex);
    return m_handles.size();
}

std::uint64_t GMUserFileSystem::registerHandle(std::string path, DKFuseDelegateProtocol::UserData userData,
                                               OpenHandle::Kind kind)
{
    auto* handle = new OpenHandle{std::move(path), std::move(userData), kind, {}, 0, std::nullopt, {}};
    MutexLock lock(m_mutex);
    m_handles.insert(handle);
    return reinterpret_cast<std::uint64_t>(handle);
}

std::string GMUserFileSystem::currentPath(const OpenHandle& handle) const
{
    MutexLock lock(m_mutex);
    return handle.path;
}

void GMUserFileSystem::renameHandles(const std::string& source, const std::string& destination, bool swap)
{
    auto moved = [](const std::string& path, const std::string& from, const std::string& to) -> std::optional<std::string> {
        if (path == from)
            return to;
        if (path.size() > from.size() && path.compare(0, from.size(), from) == 0 && path[from.size()] == '/')
            return to + path.substr(from.size());
        return std::nullopt;
    };
    const auto slash = destination.rfind('/');
    const bool hidden = !swap && std::string_view(destination).substr(slash == std::string::npos ? 0 : slash + 1).starts_with(kFuseHiddenPrefix);
    {
        MutexLock lock(m_mutex);
        for (auto* handle : m_handles) {
            if (auto path = moved(handle->path, source, destination))
                handle->path = *path;
            else if (swap) {
                if (auto swapped = moved(handle->path, destination, source))
                    handle->path = *swapped;
            }
        }
        if (hidden) {
            m_hiddenNames.insert(destination);
            m_removedHiddenNames.erase(destination);
        }
    }
    // The open that made libfuse hide the file may have been released already.
    if (hidden)
        removeHiddenIfUnused(destination);
}

void GMUserFileSystem::releaseHandle(std::uint64_t value, const char* currentPath)
{
    auto* handle = reinterpret_cast<OpenHandle*>(value);
    {
        MutexLock lock(m_mutex);
        if (m_handles.erase(handle) == 0)
            return;
    }
    std::unique_ptr<OpenHandle> owned(handle);
    if (owned->kind != OpenHandle::Kind::file)
        return;
    // No lock: erased. The path may change under a rename meanwhile; the hidden name is read after.
    const std::string path = currentPath ? std::string(currentPath) : this->currentPath(*owned);
    m_delegate->releaseFileAtPath(path, owned->userData);
    removeHiddenIfUnused(path);
}

bool GMUserFileSystem::isOpenLocked(const std::string& path) const
{
    for (auto* handle : m_handles)
        if (handle->kind == OpenHandle::Kind::file && handle->path == path)
            return true;
    return false;
}

void GMUserFileSystem::removeHiddenIfUnused(const std::string& hiddenPath)
{
    {
        MutexLock lock(m_mutex);
        if (!m_hiddenNames.contains(hiddenPath) || isOpenLocked(hiddenPath))
            return;
        m_hiddenNames.erase(hiddenPath);
        m_removedHiddenNames.insert(hiddenPath);
    }
    (void)m_delegate->removeItemAtPath(hiddenPath);
}

bool GMUserFileSystem::takeRemovedHiddenName(const std::string& path)
{
    MutexLock lock(m_mutex);
    m_hiddenNames.erase(path);
    return m_removedHiddenNames.erase(path) > 0;
}

void GMUserFileSystem::releaseLeftoverHandles()
{
    std::unordered_set<OpenHandle*> handles;
    {
        MutexLock lock(m_mutex);
        handles.swap(m_handles);
    }
    for (auto* handle : handles) {
        std::unique_ptr<OpenHandle> owned(handle);
        if (owned->kind != OpenHandle::Kind::file)
            continue;
        if (owned->userData)
            owned->userData->markAbandoned();
        m_delegate->releaseFileAtPath(owned->path, owned->userData);
        removeHiddenIfUnused(owned->path);
    }
}
