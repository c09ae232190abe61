#include "Common/FileManager/DKFileManager.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/PosixError.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::system_clock;

Error pathError(int code, const fs::path& path)
{
    return posixError(code, {{"path", path.string()}});
}

std::unexpected<Error> failure(int code, const fs::path& path)
{
    return std::unexpected<Error>(pathError(code, path));
}

// Names and link targets are handed out precomposed so that names stored decomposed (as some file
// systems and other clients write them) compare equal to the names the service uses.
std::string precomposed(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    if (nfc->isNormalized(source, status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    icu::UnicodeString normalized = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

bool existsNoFollow(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void prepareParent(const fs::path& path)
{
    fs::path parent = path.parent_path();
    if (parent.empty() || existsNoFollow(parent))
        return;
    std::error_code ignored;
    fs::create_directories(parent, ignored);
    ::chmod(parent.c_str(), DKFileManager::kPreparedParentMode);
}

Clock::time_point dateFrom(const struct statx_timestamp& stamp)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                                          std::chrono::nanoseconds(stamp.tv_nsec)));
}

const char* typeName(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return kFileTypeRegular;
    case S_IFDIR: return kFileTypeDirectory;
    case S_IFLNK: return kFileTypeSymbolicLink;
    case S_IFCHR: return kFileTypeCharacterSpecial;
    case S_IFBLK: return kFileTypeBlockSpecial;
    case S_IFSOCK: return kFileTypeSocket;
    default: return kFileTypeUnknown;
    }
}

}  // namespace

Error errorWithPOSIXCode(int code) { return posixError(code); }

Error errorWithPOSIXCode(int code, nlohmann::json userInfo) { return posixError(code, std::move(userInfo)); }

Status DKFileManager::createDirectoryAtPath(const fs::path& path, bool withIntermediateDirectories,
                                            const std::optional<FileAttributes>& attributes)
{
    std::error_code error;
    if (withIntermediateDirectories) {
        fs::create_directories(path, error);
        if (!error && !fs::is_directory(path, error))
            return failure(EEXIST, path);
    } else if (::mkdir(path.c_str(), 0777) != 0) {
        return failure(errno, path);
    }
    if (error)
        return failure(error.value(), path);
    if (attributes)
        return setAttributes(*attributes, path);
    return {};
}

bool DKFileManager::createFileAtPath(const fs::path& path, const std::optional<std::string>& contents,
                                     const std::optional<FileAttributes>& attributes)
{
    prepareParent(path);
    mode_t mode = kDefaultFileMode;
    if (attributes && attributes->posixPermissions)
        mode = static_cast<mode_t>(*attributes->posixPermissions & 07777);
    if (!writeFileAtomically(path, contents.value_or(std::string()), mode))
        return false;
    if (attributes) {
        FileAttributes rest = *attributes;
        rest.posixPermissions.reset();
        if (!setAttributes(rest, path))
            return false;
    }
    return true;
}

Status DKFileManager::createSymbolicLinkAtPath(const fs::path& path, const fs::path& destinationPath)
{
    if (::symlink(destinationPath.c_str(), path.c_str()) != 0)
        return failure(errno, path);
    return {};
}

Status DKFileManager::copyItemAtPath(const fs::path& source, const fs::path& destination)
{
    if (existsNoFollow(destination))
        return failure(EEXIST, destination);
    std::error_code error;
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return failure(error.value(), source);
    return {};
}

Status DKFileManager::moveItemAtPath(const fs::path& source, const fs::path& destination)
{
    return moveItemAtPath(source, destination, DKFileManagerMoveOptions::none);
}

Status DKFileManager::moveItemAtPath(const fs::path& source, const fs::path& destination,
                                     DKFileManagerMoveOptions options)
{
    prepareParent(destination);
    const auto bits = static_cast<unsigned>(options);
    unsigned flags = 0;
    if (bits & static_cast<unsigned>(DKFileManagerMoveOptions::swap))
        flags = RENAME_EXCHANGE;
    else if (bits & static_cast<unsigned>(DKFileManagerMoveOptions::exclusive))
        flags = RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), flags) != 0)
        return std::unexpected<Error>(
            posixError(errno, {{"path", source.string()}, {"destination", destination.string()}}));
    return {};
}

Status DKFileManager::removeItemAtPath(const fs::path& path)
{
    if (!existsNoFollow(path))
        return failure(ENOENT, path);
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        return failure(error.value(), path);
    return {};
}

Status DKFileManager::removeDirectoryAtPath(const fs::path& path)
{
    if (::rmdir(path.c_str()) == 0)
        return {};
    return removeItemAtPath(path);
}

Status DKFileManager::setAttributes(const FileAttributes& attributes, const fs::path& path)
{
    if (attributes.posixPermissions && ::chmod(path.c_str(), *attributes.posixPermissions & 07777) != 0)
        return failure(errno, path);
    if (attributes.ownerAccountID || attributes.groupOwnerAccountID) {
        uid_t owner = attributes.ownerAccountID ? *attributes.ownerAccountID : static_cast<uid_t>(-1);
        gid_t group = attributes.groupOwnerAccountID ? *attributes.groupOwnerAccountID : static_cast<gid_t>(-1);
        if (::lchown(path.c_str(), owner, group) != 0)
            return failure(errno, path);
    }
    if (attributes.modificationDate) {
        auto since = attributes.modificationDate->time_since_epoch();
        auto seconds = std::chrono::floor<std::chrono::seconds>(since);
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = seconds.count();
        times[1].tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(errno, path);
    }
    return {};
}

Expected<FileSystemAttributes> DKFileManager::attributesOfFileSystemForPath(const fs::path& path)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return failure(errno, path);
    FileSystemAttributes attributes;
    attributes.systemSize = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    attributes.systemFreeSize = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    attributes.systemNodes = info.f_files;
    attributes.systemFreeNodes = info.f_ffree;
    attributes.systemNumber = info.f_fsid;
    return attributes;
}

Expected<FileAttributes> DKFileManager::attributesOfItemAtPath(const fs::path& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return failure(errno, path);
    FileAttributes attributes;
    attributes.type = typeName(info.stx_mode);
    attributes.size = info.stx_size;
    attributes.posixPermissions = info.stx_mode & 07777;
    attributes.modificationDate = dateFrom(info.stx_mtime);
    // File systems without a birth time answer the change time, as close as they come.
    attributes.creationDate = dateFrom((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
    attributes.ownerAccountID = info.stx_uid;
    attributes.groupOwnerAccountID = info.stx_gid;
    attributes.referenceCount = info.stx_nlink;
    attributes.systemNumber = makedev(info.stx_dev_major, info.stx_dev_minor);
    attributes.systemFileNumber = info.stx_ino;
    return attributes;
}

Expected<std::string> DKFileManager::valueOfExtendedAttribute(const std::string& name, const fs::path& path,
                                                              std::uint32_t position)
{
    if (position != 0)
        return failure(EINVAL, path);
    ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0)
        return failure(errno, path);
    std::string value(static_cast<size_t>(size), '\0');
    if (size == 0)
        return value;
    ssize_t read = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (read < 0)
        return failure(errno, path);
    value.resize(static_cast<size_t>(read));
    return value;
}

Expected<std::vector<std::string>> DKFileManager::contentsOfDirectoryAtPath(const fs::path& path)
{
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return failure(errno, path);
    std::vector<std::string> names;
    errno = 0;
    while (struct dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(precomposed(std::string(name)));
    }
    int code = errno;
    ::closedir(folder);
    if (code != 0)
        return failure(code, path);
    return names;
}

bool DKFileManager::fileExistsAtPath(const fs::path& path, bool* isDirectory)
{
    struct stat info {};
    bool exists = ::stat(path.c_str(), &info) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(info.st_mode);
    return exists;
}

Expected<std::string> DKFileManager::destinationOfSymbolicLinkAtPath(const fs::path& path)
{
    std::error_code error;
    fs::path target = fs::read_symlink(path, error);
    if (error)
        return failure(error.value(), path);
    return precomposed(target.string());
}

bool DKFileManager::isWritableFileAtPath(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }
