// The two ways the cloud file system's case table reaches it: directly (the cloud file system object, the
// way the volume's host calls it, including the FUSE library's rename of a file removed while open) and
// through a real mount (ordinary system calls). Paths are relative to the drive's root ("" is the root).
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"

// Puts one set of file operations behind an abstract interface, so the same test steps can run
// against the cloud file system object and against a mounted folder. Both implementations report
// results alike: 0 or a positive errno, a negative errno from open, and a text in angle brackets
// where a read cannot open or read its file. A handle from open goes to writeAt, readAt and
// statusOf until close ends it. The direct implementation keeps its own table of open files,
// because it must imitate what the FUSE library does when an open file is removed or replaced; the
// mounted one leaves that to the system.
enum class Access { readOnly, readWrite, create };  // create: read and write, made when missing

// When `error` is not 0 the other fields keep their defaults, so check it before reading them.
struct ItemStatus {
    int error = 0;  // 0: the item resolves
    bool folder = false;
    std::uint32_t mode = 0;  // permission bits
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modified{};
};

// Not thread-safe: one test drives it.
class CloudFSWay {
public:
    virtual ~CloudFSWay() = default;
    virtual int makeFolder(const std::string& path) = 0;
    // Creates or replaces the file with the contents (open, write, close).
    virtual int writeFile(const std::string& path, const std::string& contents) = 0;
    // A failed open is answered as text in place of the contents, so a comparison with the
    // expected contents fails and shows the error number. Both implementations return at most the
    // first 65536 bytes.
    virtual std::string readFile(const std::string& path) = 0;
    // `flags`: 0, RENAME_NOREPLACE or RENAME_EXCHANGE, as renameat2(2) takes them.
    virtual int rename(const std::string& from, const std::string& to, unsigned flags = 0) = 0;
    virtual int remove(const std::string& path) = 0;
    // The folder's names with the error listing it failed with (0 when none).
    virtual std::pair<int, std::set<std::string>> list(const std::string& path) = 0;
    virtual ItemStatus status(const std::string& path) = 0;
    // Opens the file; answers a handle, or -errno.
    virtual int open(const std::string& path, Access access) = 0;
    virtual int writeAt(int handle, const std::string& data, off_t offset) = 0;  // 0 or the error
    virtual std::string readAt(int handle, std::size_t size, off_t offset) = 0;
    virtual ItemStatus statusOf(int handle) = 0;
    virtual int close(int handle) = 0;
};

class DirectWay final : public CloudFSWay {
public:
    explicit DirectWay(OrvaneFuse& fuse) : m_fuse(fuse) {}

    int makeFolder(const std::string& path) override { return errorOf(m_fuse.createDirectoryAtPath(drivePath(path), {})); }
    int writeFile(const std::string& path, const std::string& contents) override
    {
        int handle = open(path, Access::create);
        // open answers -errno, so the sign is turned back: -13 becomes the error 13.
        if (handle < 0)
            return -handle;
        // The handle is closed even when the write failed, so no entry stays behind in the table.
        // The write's error takes precedence over the one from closing.
        int written = writeAt(handle, contents, 0);
        int closed = close(handle);
        return written ? written : closed;
    }
    std::string readFile(const std::string& path) override
    {
        // This open bypasses m_opens, so isOpen never sees it; it is released again before the
        // method returns.
        auto opened = m_fuse.openFileAtPath(drivePath(path), O_RDONLY);
        if (!opened)
            return "<open failed: " + std::to_string(opened.error().code) + ">";
        std::string buffer(1 << 16, '\0');
        auto count = m_fuse.readFileAtPath(drivePath(path), *opened, buffer.data(), buffer.size(), 0);
        m_fuse.releaseFileAtPath(drivePath(path), *opened);
        buffer.resize(count ? *count : 0);
        return buffer;
    }
    int rename(const std::string& from, const std::string& to, unsigned flags) override
    {
        // As the FUSE library does: an open file that is replaced first moves to a hidden name.
        if (flags != RENAME_EXCHANGE && isOpen(drivePath(to)))
            if (int error = hide(drivePath(to)))
                return error;
        // Any value other than the two named flags is treated as a plain move.
        auto options = flags == RENAME_EXCHANGE    ? FuseMoveOptions::swap
                       : flags == RENAME_NOREPLACE ? FuseMoveOptions::exclusive
                                                   : FuseMoveOptions::none;
        // As the routing delegate does: the move's checks first.
        if (auto blocked = m_fuse.blockMoveItemAtPath(drivePath(from), drivePath(to)))
            return blocked->code;
        // The table is changed only after the move succeeded; on an error the open handles keep
        // their old path.
        if (int error = errorOf(m_fuse.moveItemAtPath(drivePath(from), drivePath(to), options)))
            return error;
        // Handles opened under the old name follow the file, since later reads, writes and the
        // close pass the entry's path along with its user data.
        for (auto& [handle, entry] : m_opens)
            if (entry.path == drivePath(from))
                entry.path = drivePath(to);
        return 0;
    }
    int remove(const std::string& path) override
    {
        // The type decides between removing a folder and removing a file. When the attributes
        // cannot be had, the file removal below runs and its error is the answer.
        auto status = m_fuse.attributesOfItemAtPath(drivePath(path), nullptr);
        if (status && status->type == FuseItemType::directory)
            return errorOf(m_fuse.removeDirectoryAtPath(drivePath(path)));
        // As the FUSE library does: a file that is still open moves to a hidden name until its last close.
        if (isOpen(drivePath(path)))
            return hide(drivePath(path));
        return errorOf(m_fuse.removeItemAtPath(drivePath(path)));
    }
    std::pair<int, std::set<std::string>> list(const std::string& path) override
    {
        auto names = m_fuse.contentsOfDirectoryAtPath(drivePath(path));
        if (!names)
            return {names.error().code, {}};
        return {0, {names->begin(), names->end()}};
    }
    ItemStatus status(const std::string& path) override { return statusFrom(m_fuse.attributesOfItemAtPath(drivePath(path), nullptr)); }
    int open(const std::string& path, Access access) override
    {
        // Only a missing file opened with `create` goes through createFileAtPath; an existing one
        // is opened for reading and writing. With `readWrite` a missing file is not made, and the
        // open's own error comes back.
        auto exists = m_fuse.attributesOfItemAtPath(drivePath(path), nullptr).has_value();
        auto opened = access == Access::create && !exists
                          ? m_fuse.createFileAtPath(drivePath(path), {}, O_CREAT | O_RDWR)
                          : m_fuse.openFileAtPath(drivePath(path), access == Access::readOnly ? O_RDONLY : O_RDWR);
        if (!opened)
            return -opened.error().code;
        // The count is raised before use, so handles start at 1 and cannot be mistaken for a
        // negative errno. Numbers are not reused after a close.
        m_opens[++m_handleCount] = {drivePath(path), *opened, false};
        return m_handleCount;
    }
    int writeAt(int handle, const std::string& data, off_t offset) override
    {
        // An unknown or already closed handle makes at() throw std::out_of_range.
        const auto& entry = m_opens.at(handle);
        auto written = m_fuse.writeFileAtPath(entry.path, entry.userData, data.data(), data.size(), offset);
        // A short write counts as a failure: 3 bytes taken out of 5 gives EIO.
        return written ? (*written == data.size() ? 0 : EIO) : written.error().code;
    }
    std::string readAt(int handle, std::size_t size, off_t offset) override
    {
        const auto& entry = m_opens.at(handle);
        std::string buffer(size, '\0');
        auto count = m_fuse.readFileAtPath(entry.path, entry.userData, buffer.data(), size, offset);
        buffer.resize(count ? *count : 0);
        return count ? buffer : "<read failed: " + std::to_string(count.error().code) + ">";
    }
    ItemStatus statusOf(int handle) override
    {
        // Passing the user data asks about the open file, under the name it has now, which may be
        // a hidden one.
        const auto& entry = m_opens.at(handle);
        return statusFrom(m_fuse.attributesOfItemAtPath(entry.path, entry.userData));
    }
    int close(int handle) override
    {
        // The entry is copied because the erase on the next line destroys the original. Erasing
        // first also means the check for other opens below does not count this handle.
        auto entry = m_opens.at(handle);
        m_opens.erase(handle);
        auto flushed = m_fuse.flushFileAtPath(entry.path, entry.userData);
        m_fuse.releaseFileAtPath(entry.path, entry.userData);
        const bool lastOpen = std::none_of(m_opens.begin(), m_opens.end(), [&](const auto& other) { return other.second.path == entry.path; });
        // A hidden file is removed only when no other handle shares its path, and only after this
        // one was released. With two handles open, the first close leaves the file in place and
        // the second removes it. The result of that removal is dropped; the caller gets the
        // flush's error.
        if (entry.hidden && lastOpen)
            (void)m_fuse.removeItemAtPath(entry.path);
        return errorOf(flushed);
    }

private:
    // `path` is the file's current name, kept up to date by rename and hide. `hidden` marks a file
    // that the last close must remove.
    struct Open {
        std::string path;
        DKFuseDelegateProtocol::UserData userData;
        bool hidden = false;
    };
    bool isOpen(const std::string& path) const
    {
        return std::any_of(m_opens.begin(), m_opens.end(), [&](const auto& entry) { return entry.second.path == path; });
    }
    int hide(const std::string& path)
    {
        // The hidden name stays in the same folder: with a count of 0, "/Docs/a.txt" becomes
        // "/Docs/.fuse_hidden1". The count keeps rising, so two files hidden through this object
        // never get the same name.
        std::string hidden = path.substr(0, path.find_last_of('/') + 1) + ".fuse_hidden" + std::to_string(++m_hiddenCount);
        if (int error = errorOf(m_fuse.moveItemAtPath(path, hidden, FuseMoveOptions::none)))
            return error;
        // Every handle on the file is moved to the hidden name together, so that close can find
        // the last of them by comparing paths.
        for (auto& [handle, entry] : m_opens)
            if (entry.path == path) {
                entry.path = hidden;
                entry.hidden = true;
            }
        return 0;
    }
    // The root's "" becomes "/", and "Docs/a.txt" becomes "/Docs/a.txt".
    static std::string drivePath(const std::string& path) { return "/" + path; }
    // Works for every result type that tests true on success and otherwise has an error with a
    // code.
    template <typename T>
    static int errorOf(const T& result)
    {
        return result ? 0 : result.error().code;
    }
    static ItemStatus statusFrom(const Expected<FuseItemAttributes>& attributes)
    {
        if (!attributes)
            return {.error = attributes.error().code};
        return {.folder = attributes->type == FuseItemType::directory,
                .mode = attributes->permissions & 07777,
                .size = attributes->size,
                .modified = attributes->modificationDate};
    }

    // Held by reference: the file system must outlive this object.
    OrvaneFuse& m_fuse;
    // Keyed by handle. Several entries may have the same path when a file is opened more than
    // once.
    std::map<int, Open> m_opens;
    int m_handleCount = 0;
    int m_hiddenCount = 0;
};

// Handles here are ordinary file descriptors, so no table is needed.
class MountWay final : public CloudFSWay {
public:
    explicit MountWay(std::filesystem::path root) : m_root(std::move(root)) {}

    int makeFolder(const std::string& path) override { return errorOf(::mkdir(at(path).c_str(), 0755)); }
    int writeFile(const std::string& path, const std::string& contents) override
    {
        int fd = ::open(at(path).c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0)
            return errno;
        auto written = ::write(fd, contents.data(), contents.size());
        // errno is saved before the close below, which could overwrite it. A write that took fewer
        // bytes than given counts as EIO.
        int error = written < 0 ? errno : written == static_cast<ssize_t>(contents.size()) ? 0 : EIO;
        int closed = errorOf(::close(fd));
        return error ? error : closed;
    }
    std::string readFile(const std::string& path) override
    {
        int fd = ::open(at(path).c_str(), O_RDONLY);
        if (fd < 0)
            return "<open failed: " + std::to_string(errno) + ">";
        std::string buffer(1 << 16, '\0');
        auto count = ::pread(fd, buffer.data(), buffer.size(), 0);
        ::close(fd);
        // A failed read gives -1, which must not reach resize as a huge unsigned size; it becomes
        // an empty string.
        buffer.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
        return buffer;
    }
    int rename(const std::string& from, const std::string& to, unsigned flags) override
    {
        return errorOf(::renameat2(AT_FDCWD, at(from).c_str(), AT_FDCWD, at(to).c_str(), flags));
    }
    int remove(const std::string& path) override
    {
        struct stat st {};
        // lstat does not follow links, so a symbolic link to a folder is unlinked rather than
        // handed to rmdir. If lstat fails, unlink runs and supplies the error.
        if (::lstat(at(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return errorOf(::rmdir(at(path).c_str()));
        return errorOf(::unlink(at(path).c_str()));
    }
    std::pair<int, std::set<std::string>> list(const std::string& path) override
    {
        DIR* folder = ::opendir(at(path).c_str());
        if (!folder)
            return {errno, {}};
        std::set<std::string> names;
        // readdir returns null both at the end and on failure. Only errno tells them apart, so it
        // is cleared before the loop and saved before closedir can change it.
        errno = 0;
        while (auto* entry = ::readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        const int failure = errno;
        ::closedir(folder);
        // Names read before a failure are returned along with the error.
        return {failure, names};
    }
    ItemStatus status(const std::string& path) override
    {
        struct stat st {};
        // `st` is passed by reference, so statusFrom sees what stat filled in, whichever argument
        // is evaluated first. Unlike the lstat in remove, stat follows links.
        return statusFrom(::stat(at(path).c_str(), &st), st);
    }
    int open(const std::string& path, Access access) override
    {
        // `create` has neither O_TRUNC nor O_EXCL, so an existing file opens with its contents
        // kept.
        int flags = access == Access::readOnly ? O_RDONLY : access == Access::readWrite ? O_RDWR : O_RDWR | O_CREAT;
        int fd = ::open(at(path).c_str(), flags, 0644);
        return fd < 0 ? -errno : fd;
    }
    int writeAt(int handle, const std::string& data, off_t offset) override
    {
        auto written = ::pwrite(handle, data.data(), data.size(), offset);
        return written < 0 ? errno : written == static_cast<ssize_t>(data.size()) ? 0 : EIO;
    }
    std::string readAt(int handle, std::size_t size, off_t offset) override
    {
        std::string buffer(size, '\0');
        auto count = ::pread(handle, buffer.data(), size, offset);
        if (count < 0)
            return "<read failed: " + std::to_string(errno) + ">";
        buffer.resize(static_cast<std::size_t>(count));
        return buffer;
    }
    ItemStatus statusOf(int handle) override
    {
        struct stat st {};
        return statusFrom(::fstat(handle, &st), st);
    }
    int close(int handle) override { return errorOf(::close(handle)); }

private:
    // The root is a case of its own because joining an empty path would add a trailing slash.
    // Other paths must not start with "/": joining an absolute path would discard the mount's
    // root.
    std::string at(const std::string& path) const { return path.empty() ? m_root.string() : (m_root / path).string(); }
    // Reads errno, so it must be given the system call's result directly, with no other call in
    // between.
    static int errorOf(int result) { return result < 0 ? errno : 0; }
    static ItemStatus statusFrom(int result, const struct stat& st)
    {
        if (result != 0)
            return {.error = errno};
        // The mask drops the file type: 0100644 becomes 0644. The time is built from whole
        // seconds, so fractions of a second are lost.
        return {.folder = S_ISDIR(st.st_mode),
                .mode = static_cast<std::uint32_t>(st.st_mode & 07777),
                .size = static_cast<std::uint64_t>(st.st_size),
                .modified = std::chrono::system_clock::from_time_t(st.st_mtime)};
    }

    std::filesystem::path m_root;
};
