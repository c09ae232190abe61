/*
 * Serves a volume from a local folder by turning volume paths into paths below the root and making
 * the matching Linux system calls on them. Opening or creating a file puts a descriptor into a
 * DKVFSUserData record; reads and writes then use that record and ignore the path, until release
 * takes the descriptor out. Much of the work sits in free functions that take a local path or a
 * record, so it can be used without this class. Failures come back as the errno of the failing
 * call, or as an errno value chosen here.
 */
#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "FileSystem/Volume/VFS/DKVFSUserData.h"
#include "Platform/FileSystem/ExtendedAttributes.h"
#include "Platform/FileSystem/PositionalIO.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/FileSystem/SymbolicLink.h"

namespace {

// Reads errno, which a later library call may overwrite, so call it straight after the failing
// call and before anything else.
std::unexpected<Error> lastError()
{
    return makeUnexpected(posixError(errno));
}

Status checked(int result)
{
    if (result != 0)
        return lastError();
    return {};
}

// Seconds and nanoseconds are added before the cast, which also covers times before 1970: tv_sec
// -1 with tv_nsec 500000000 is half a second before the epoch. The cast drops what is finer than
// the system clock's own tick.
std::chrono::system_clock::time_point toTimePoint(const timespec& time)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}  // namespace

std::shared_ptr<DKVFSUserData> localOpenData(const DKFuseDelegateProtocol::UserData& userData)
{
    return std::dynamic_pointer_cast<DKVFSUserData>(userData);
}

Expected<std::size_t> readLocalOpenFile(const DKFuseDelegateProtocol::UserData& userData, char* buffer,
                                        std::size_t size, off_t offset)
{
    auto data = localOpenData(userData);
    auto handle = data ? data->fileHandle() : nullptr;
    if (!handle)
        return makeUnexpected(posixError(EBADF));
    ssize_t count = handle->atomicReadDataOfLength(size, offset, buffer);
    if (count < 0)
        return lastError();
    return static_cast<std::size_t>(count);
}

Expected<std::size_t> writeLocalOpenFile(const DKFuseDelegateProtocol::UserData& userData, const char* buffer,
                                         std::size_t size, off_t offset)
{
    auto data = localOpenData(userData);
    auto handle = data ? data->fileHandle() : nullptr;
    if (!handle)
        return makeUnexpected(posixError(EBADF));
    if (writeAllAt(handle->fileDescriptor(), buffer, size, offset) < 0)
        return lastError();
    return size;
}

// Tries the cheap call first and lets its error decide: unlink refuses a folder, with EISDIR on
// Linux and EPERM by POSIX, and only these two lead to the recursive removal. A missing item
// therefore ends as ENOENT.
Status removeLocalItem(const std::filesystem::path& local)
{
    if (::unlink(local.c_str()) == 0)
        return {};
    if (errno != EISDIR && errno != EPERM)
        return lastError();
    std::error_code error;
    std::filesystem::remove_all(local, error);
    if (error)
        return makeUnexpected(posixError(error.value()));
    return {};
}

Expected<std::vector<std::string>> localExtendedAttributeNames(const std::filesystem::path& local)
{
    return ExtendedAttributes::names(local);
}

Expected<std::string> localExtendedAttributeValue(const std::filesystem::path& local, const std::string& name,
                                                  std::uint32_t position)
{
    if (position != 0)
        return makeUnexpected(posixError(EINVAL));
    return ExtendedAttributes::value(local, name);
}

Status setLocalExtendedAttribute(const std::filesystem::path& local, const std::string& name, const std::string& value,
                                 std::uint32_t position, FuseXattrOptions options)
{
    if (position != 0)
        return makeUnexpected(posixError(EINVAL));
    int flags = 0;
    auto bits = static_cast<unsigned>(options);
    if (bits & static_cast<unsigned>(FuseXattrOptions::create))
        flags |= XATTR_CREATE;
    if (bits & static_cast<unsigned>(FuseXattrOptions::replace))
        flags |= XATTR_REPLACE;
    return checked(::lsetxattr(local.c_str(), name.c_str(), value.data(), value.size(), flags));
}

Status removeLocalExtendedAttribute(const std::filesystem::path& local, const std::string& name)
{
    return checked(::lremovexattr(local.c_str(), name.c_str()));
}

Expected<FuseItemAttributes> localItemAttributes(const std::filesystem::path& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return lastError();
    FuseItemAttributes attributes;
    // lstat describes the link itself, so the link test can succeed here; with stat a link would
    // show up as its target. Sockets, pipes and devices end as other.
    if (S_ISDIR(st.st_mode))
        attributes.type = FuseItemType::directory;
    else if (S_ISLNK(st.st_mode))
        attributes.type = FuseItemType::symbolicLink;
    else if (S_ISREG(st.st_mode))
        attributes.type = FuseItemType::regular;
    else
        attributes.type = FuseItemType::other;
    // Drops the file type bits and keeps the permission bits with setuid, setgid and sticky:
    // 0100644 becomes 0644.
    attributes.permissions = st.st_mode & 07777;
    attributes.size = static_cast<std::uint64_t>(st.st_size);
    attributes.linkCount = st.st_nlink;
    attributes.ownerAccountID = st.st_uid;
    attributes.groupOwnerAccountID = st.st_gid;
    attributes.inode = st.st_ino;
    attributes.accessDate = toTimePoint(st.st_atim);
    attributes.modificationDate = toTimePoint(st.st_mtim);
    attributes.changeDate = toTimePoint(st.st_ctim);
    // struct stat has no creation time on Linux, so the change time stands in; it moves forward
    // when the item's metadata changes.
    attributes.creationDate = attributes.changeDate;
    return attributes;
}

DKLoopbackVFS::DKLoopbackVFS(std::filesystem::path rootPath) : m_rootPath(std::move(rootPath)) {}

std::filesystem::path DKLoopbackVFS::pathWithRoot(const std::string& path) const
{
    // The leading separators have to go, because appending an absolute path with operator/
    // discards the left side. With root "/srv", "//a/b" gives "/srv/a/b", and "/" or an empty path
    // gives the root itself.
    std::size_t start = path.find_first_not_of('/');
    if (start == std::string::npos)
        return m_rootPath;
    return m_rootPath / path.substr(start);
}

// Answers false, not an empty optional, when the item is missing or cannot be examined.
std::optional<bool> DKLoopbackVFS::isDirectoryAtPath(const std::string& path)
{
    struct stat st{};
    return ::lstat(pathWithRoot(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status DKLoopbackVFS::moveItemAtPath(const std::string& source, const std::string& destination,
                                     FuseMoveOptions options)
{
    // The kernel refuses RENAME_EXCHANGE together with RENAME_NOREPLACE, so at most one is passed,
    // and swap wins when both options are set. With flags 0 an existing destination is replaced;
    // an exchange needs both items to exist.
    unsigned flags = 0;
    auto bits = static_cast<unsigned>(options);
    if (bits & static_cast<unsigned>(FuseMoveOptions::swap))
        flags = RENAME_EXCHANGE;
    else if (bits & static_cast<unsigned>(FuseMoveOptions::exclusive))
        flags = RENAME_NOREPLACE;
    auto from = pathWithRoot(source);
    auto to = pathWithRoot(destination);
    // One rename of the local item, never remove-then-move.
    return checked(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
}

// rmdir takes only an empty folder; a full one fails with ENOTEMPTY, unlike removeItemAtPath,
// which removes the contents too.
Status DKLoopbackVFS::removeDirectoryAtPath(const std::string& path)
{
    return checked(::rmdir(pathWithRoot(path).c_str()));
}

Status DKLoopbackVFS::removeItemAtPath(const std::string& path)
{
    return removeLocalItem(pathWithRoot(path));
}

Status DKLoopbackVFS::createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes)
{
    return checked(::mkdir(pathWithRoot(path).c_str(), attributes.permissions.value_or(0700)));
}

// Shared by create and open. O_APPEND is removed because Linux pwrite on such a descriptor ignores
// the offset and writes at the end of the file, which would break the positional writes. The mode
// matters only when the call makes a file.
Expected<DKFuseDelegateProtocol::UserData> DKLoopbackVFS::openLocal(const std::string& path, int flags, mode_t mode)
{
    // Writes are positional: the kernel already gives an appending write the end of the file as offset.
    int fd = ::open(pathWithRoot(path).c_str(), (flags & ~O_APPEND) | O_CLOEXEC, mode);
    if (fd < 0)
        return lastError();
    auto userData = std::make_shared<DKVFSUserData>(std::make_shared<FileHandle>(fd), path, DKVFSType::cloud);
    userData->setReadWrite((flags & O_ACCMODE) == O_RDWR);
    return userData;
}

Expected<DKFuseDelegateProtocol::UserData> DKLoopbackVFS::createFileAtPath(const std::string& path,
                                                                           const FuseSetAttributes& attributes,
                                                                           int flags)
{
    return openLocal(path, flags | O_CREAT, attributes.permissions.value_or(0600) & 0xFFFF);
}

Status DKLoopbackVFS::linkItemAtPath(const std::string& path, const std::string& otherPath)
{
    return checked(::link(pathWithRoot(path).c_str(), pathWithRoot(otherPath).c_str()));
}

Status DKLoopbackVFS::createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath)
{
    return checked(::symlink(destinationPath.c_str(), pathWithRoot(path).c_str()));
}

Expected<std::string> DKLoopbackVFS::destinationOfSymbolicLinkAtPath(const std::string& path)
{
    return symbolicLinkDestination(pathWithRoot(path).string());
}

// Without O_CREAT and O_EXCL a missing file stays an ENOENT error instead of being made, so the
// mode passed to openLocal is unused. Other flags, such as O_TRUNC, stay.
Expected<DKFuseDelegateProtocol::UserData> DKLoopbackVFS::openFileAtPath(const std::string& path, int mode)
{
    return openLocal(path, mode & ~(O_CREAT | O_EXCL), 0);
}

void DKLoopbackVFS::releaseFileAtPath(const std::string&, const UserData& userData)
{
    if (auto data = localOpenData(userData))
        data->setFileHandle(nullptr);  // the last owner closes the descriptor
}

Expected<std::size_t> DKLoopbackVFS::readFileAtPath(const std::string&, const UserData& userData, char* buffer,
                                                    std::size_t size, off_t offset)
{
    return readLocalOpenFile(userData, buffer, size, offset);
}

Expected<std::size_t> DKLoopbackVFS::writeFileAtPath(const std::string&, const UserData& userData,
                                                     const char* buffer, std::size_t size, off_t offset)
{
    auto written = writeLocalOpenFile(userData, buffer, size, offset);
    // A successful write proves that the record exists, so the cast result needs no test.
    if (written)
        localOpenData(userData)->setFileWritten(true);
    return written;
}

Expected<std::vector<std::string>> DKLoopbackVFS::contentsOfDirectoryAtPath(const std::string& path)
{
    DIR* directory = ::opendir(pathWithRoot(path).c_str());
    if (!directory)
        return lastError();
    std::vector<std::string> names;
    // readdir answers null both at the end and on an error; only errno tells them apart, so it
    // starts at 0.
    errno = 0;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    // Saved before closedir, which may set errno itself. An error part way discards the names read
    // so far.
    int error = errno;
    ::closedir(directory);
    if (error != 0)
        return makeUnexpected(posixError(error));
    return names;
}

Status DKLoopbackVFS::setAttributes(const FuseSetAttributes& attributes, const std::string& path,
                                    const UserData& userData)
{
    auto local = pathWithRoot(path);
    auto data = localOpenData(userData);
    auto handle = data ? data->fileHandle() : nullptr;
    // In order, stopping at the first failure: size, flags, then the rest.
    if (attributes.size) {
        // An open file is resized through its descriptor, so the change reaches that file even if
        // the path has been renamed or removed since. Shrinking cuts data off, growing adds zero
        // bytes.
        int result = handle ? ::ftruncate(handle->fileDescriptor(), static_cast<off_t>(*attributes.size))
                            : ::truncate(local.c_str(), static_cast<off_t>(*attributes.size));
        if (result != 0)
            return lastError();
    }
    // A flags value of 0 asks for nothing and passes. A size set above stays in place when this or
    // a later step fails.
    if (attributes.flags && *attributes.flags != 0)
        return makeUnexpected(posixError(EOPNOTSUPP));  // no BSD file flags on Linux
    if (attributes.permissions && ::chmod(local.c_str(), *attributes.permissions) != 0)
        return lastError();
    return applyLocalOwnerAndDates(local, attributes);
}

Expected<FuseItemAttributes> DKLoopbackVFS::attributesOfItemAtPath(const std::string& path, const UserData&)
{
    return localItemAttributes(pathWithRoot(path));
}

// Rounds down, not towards zero, because tv_nsec must be between 0 and 999999999. For half a
// second before 1970, floor gives -1 s, and the rest is 500000000 ns.
timespec toTimespec(std::chrono::system_clock::time_point time)
{
    auto since = time.time_since_epoch();
    auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    return timespec{static_cast<time_t>(seconds.count()),
                    static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

Status applyLocalOwnerAndDates(const std::filesystem::path& local, const FuseSetAttributes& attributes)
{
    if (attributes.ownerAccountID || attributes.groupOwnerAccountID) {
        // The value -1 tells lchown to leave that id alone, so one of the two can be set without
        // knowing the other.
        uid_t owner = attributes.ownerAccountID.value_or(static_cast<uid_t>(-1));
        gid_t group = attributes.groupOwnerAccountID.value_or(static_cast<gid_t>(-1));
        if (::lchown(local.c_str(), owner, group) != 0)
            return lastError();
    }
    if (attributes.accessDate || attributes.modificationDate) {
        timespec times[2];
        times[0] = attributes.accessDate ? toTimespec(*attributes.accessDate) : timespec{0, UTIME_OMIT};
        times[1] = attributes.modificationDate ? toTimespec(*attributes.modificationDate) : timespec{0, UTIME_OMIT};
        if (::utimensat(AT_FDCWD, local.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return lastError();
    }
    return {};
}

Expected<FuseVolumeAttributes> localVolumeAttributes(const std::filesystem::path& path,
                                                     const std::filesystem::path& caseProbe)
{
    struct statvfs st{};
    if (::statvfs(path.c_str(), &st) != 0)
        return lastError();
    FuseVolumeAttributes attributes;
    // The block counts of statvfs are in units of f_frsize, not f_bsize: 1000 blocks with f_frsize
    // 4096 are 4096000 bytes, whatever f_bsize says. f_bsize serves only when f_frsize is 0.
    attributes.blockSize = st.f_frsize ? st.f_frsize : st.f_bsize;
    attributes.totalBlocks = st.f_blocks;
    attributes.freeBlocks = st.f_bfree;
    attributes.availableBlocks = st.f_bavail;
    attributes.totalNodes = st.f_files;
    attributes.freeNodes = st.f_ffree;
    attributes.maximumNameLength = st.f_namemax;
    attributes.supportsExtendedDates = true;
    attributes.supportsCaseSensitiveNames = true;
    // O_NONBLOCK keeps the open from waiting if the probe is a named pipe. A failed open or ioctl
    // is no error here: the names just stay marked case-sensitive.
    int fd = ::open(caseProbe.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        long flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL))
            attributes.supportsCaseSensitiveNames = false;
        ::close(fd);
    }
    return attributes;
}

Expected<FuseVolumeAttributes> DKLoopbackVFS::attributesOfFileSystemForPath(const std::string& path)
{
    auto local = pathWithRoot(path);
    return localVolumeAttributes(local, local);
}

Expected<std::vector<std::string>> DKLoopbackVFS::extendedAttributesOfItemAtPath(const std::string& path)
{
    return localExtendedAttributeNames(pathWithRoot(path));
}

Expected<std::string> DKLoopbackVFS::valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                              std::uint32_t position)
{
    return localExtendedAttributeValue(pathWithRoot(path), name, position);
}

Status DKLoopbackVFS::setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                           std::uint32_t position, FuseXattrOptions options)
{
    return setLocalExtendedAttribute(pathWithRoot(path), name, value, position, options);
}

Status DKLoopbackVFS::removeExtendedAttribute(const std::string& name, const std::string& path)
{
    return removeLocalExtendedAttribute(pathWithRoot(path), name);
}
