/*
 * Walks both sides folder by folder through open descriptors, so the later steps do not look the
 * folders up by path again, then tries destination names in turn until one is free. components
 * makes the lists that move takes; move checks them again, opens the source side first, then
 * creates the destination folders and renames. Where an exclusive rename is not possible, copyInto
 * plus a removal takes its place. In both ways EEXIST means that the next name is tried.
 */
#include "Services/SyncStatusService/NoReplaceMove.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Without an error number the code becomes -1 and the text stands alone; with one, the system's
// message is appended.
std::unexpected<Error> failure(const std::string& text, int number = 0)
{
    return makeUnexpected(Error::make(NoReplaceMove::kErrorDomain, number ? number : -1,
                                      number ? text + ": " + std::strerror(number) : text));
}

// Closes its descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    // The moved-from object is left with -1, so the descriptor is closed once, by its last holder.
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        // Without this check a self-assignment would close the descriptor and then keep -1.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

// The folder below `base` named by `folders`, each opened without following a link; missing ones are
// created when `create` is set.
Expected<Descriptor> openFolders(const std::filesystem::path& base, const std::vector<std::string>& folders, bool create)
{
    // The base may itself be reached through a link: O_NOFOLLOW applies only to the folders below
    // it.
    Descriptor current(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid())
        return failure("Cannot open " + base.string(), errno);
    for (const auto& name : folders) {
        Descriptor next(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid() && errno == ENOENT && create) {
            // EEXIST is accepted because another process may have made the folder since the first
            // open; the second open then decides whether the name really is a folder.
            if (::mkdirat(current.get(), name.c_str(), 0755) != 0 && errno != EEXIST)
                return failure("Cannot create the folder " + name, errno);
            next = Descriptor(::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        if (!next.valid())
            return failure(errno == ELOOP || errno == ENOTDIR ? "Not a folder: " + name : "Cannot open the folder " + name,
                           errno == ELOOP ? ENOTDIR : errno);
        // The assignment closes the parent, so a deep path holds no more than two descriptors at a
        // time.
        current = std::move(next);
    }
    return current;
}

// Copies the open file into a new file `name` of the folder; EEXIST when the name is taken.
int copyInto(int source, int folder, const std::string& name, mode_t mode)
{
    // O_EXCL makes the creation fail on a taken name, links included. The mask keeps only the
    // permission bits (a set-user-ID bit is dropped), and the process's umask may remove more.
    Descriptor output(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (!output.valid())
        return errno;
    char buffer[1 << 16];
    int result = 0;
    for (;;) {
        auto count = ::read(source, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            result = errno;
            break;
        }
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // starts at buffer + 40000 with the remaining 25536.
        for (ssize_t written = 0; written < count && result == 0;) {
            auto step = ::write(output.get(), buffer + written, static_cast<size_t>(count - written));
            if (step < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as EIO, since retrying it could loop forever.
            if (step <= 0)
                result = step < 0 ? errno : EIO;
            else
                written += step;
        }
        if (result)
            break;
    }
    // The caller removes the original after a 0 from here, so write errors the system has delayed
    // must come out now.
    if (result == 0 && ::fsync(output.get()) != 0)
        result = errno;
    if (result) {
        ::unlinkat(folder, name.c_str(), 0);  // nothing half-copied is left
        // The caller reads EEXIST as "name taken, try the next one". Past the creation it would be
        // a real failure, so it is passed on as EIO.
        return result == EEXIST ? EIO : result;
    }
    return 0;
}

}  // namespace

Expected<std::vector<std::string>> NoReplaceMove::components(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // For "/a//b" the parts are "", "a", "" and "b"; the empty ones are dropped. The last part
    // ends at size(), which moves start past it and ends the loop. An empty path gives one empty
    // part and so the error below.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto part = path.substr(start, end - start);
        if (part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return failure("The path leaves its folder: " + std::string(path));
        if (!part.empty())
            parts.emplace_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return failure("The path names no file: " + std::string(path));
    return parts;
}

std::string NoReplaceMove::alternativeName(const std::string& name, int n)
{
    // The number goes before the last extension: "a.tar.gz" becomes "a.tar (2).gz". A leading dot
    // does not start an extension, so ".profile" becomes ".profile (2)".
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name + " (" + std::to_string(n) + ")";
    return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

Expected<std::filesystem::path> NoReplaceMove::move(const std::filesystem::path& sourceBase,
                                                    const std::vector<std::string>& sourceRelative,
                                                    const std::filesystem::path& destinationBase,
                                                    const std::vector<std::string>& destinationRelative)
{
    if (sourceRelative.empty() || destinationRelative.empty())
        return failure("The path names no file");
    // Checked again because a caller may build the lists without components. A "/" inside a part
    // would make openat pass through several folders, of which O_NOFOLLOW covers just the last.
    for (const auto* list : {&sourceRelative, &destinationRelative})
        for (const auto& part : *list)
            if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
                part.find('\0') != std::string::npos)
                return failure("The path leaves its folder: " + part);
    auto sourceFolder = openFolders(sourceBase, {sourceRelative.begin(), sourceRelative.end() - 1}, false);
    if (!sourceFolder)
        return makeUnexpected(sourceFolder.error());
    const auto& sourceName = sourceRelative.back();
    struct stat info {};
    // The entry itself is examined, not what a link points to, so a link fails the regular-file
    // test below.
    if (::fstatat(sourceFolder->get(), sourceName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return failure("Cannot find " + sourceName, errno);
    if (!S_ISREG(info.st_mode))
        return failure("Not a file: " + sourceName);
    // Opened only after the source has been found, so a missing source leaves no new empty folders
    // behind.
    auto destinationFolder = openFolders(destinationBase, {destinationRelative.begin(), destinationRelative.end() - 1}, true);
    if (!destinationFolder)
        return makeUnexpected(destinationFolder.error());

    // Built only for the answer and the error text; the work itself goes through the descriptors.
    std::filesystem::path folderPath = destinationBase;
    for (size_t i = 0; i + 1 < destinationRelative.size(); ++i)
        folderPath /= destinationRelative[i];
    Descriptor source;  // opened on the first copy
    // The first round uses the wanted name, later ones "name (2)" up to "name (1000)". The rename
    // and the existence check are one step, so a name taken by another process meanwhile just
    // leads to the next round.
    for (int n = 1; n <= kMaximumAlternatives; ++n) {
        auto name = n == 1 ? destinationRelative.back() : alternativeName(destinationRelative.back(), n);
        if (::renameat2(sourceFolder->get(), sourceName.c_str(), destinationFolder->get(), name.c_str(), RENAME_NOREPLACE) == 0)
            return folderPath / name;
        if (errno == EEXIST)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
            return failure("Cannot move " + sourceName, errno);
        // Another file system (or one without an exclusive rename): copy, then remove the original.
        if (!source.valid()) {
            // The name may point to something else by now, so the opened file is tested again. It
            // stays open for further rounds, in which a taken name costs only a new creation
            // attempt.
            source = Descriptor(::openat(sourceFolder->get(), sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            struct stat opened {};
            if (!source.valid() || ::fstat(source.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
                return failure("Cannot read " + sourceName, source.valid() ? EINVAL : errno);
        } else if (::lseek(source.get(), 0, SEEK_SET) != 0) {
            return failure("Cannot read " + sourceName, errno);
        }
        if (int copied = copyInto(source.get(), destinationFolder->get(), name, info.st_mode); copied == EEXIST)
            continue;
        else if (copied)
            return failure("Cannot copy " + sourceName, copied);
        // ENOENT is fine here: the original is already gone and the copy is complete.
        if (::unlinkat(sourceFolder->get(), sourceName.c_str(), 0) != 0 && errno != ENOENT) {
            // Saved first, because the unlinkat that removes the copy may overwrite errno.
            int number = errno;
            ::unlinkat(destinationFolder->get(), name.c_str(), 0);  // the file stays where it was, once
            return failure("Cannot move " + sourceName, number);
        }
        return folderPath / name;
    }
    return failure("No free name for " + destinationRelative.back() + " in " + folderPath.string());
}
