/*
 * Deletes one item below a base folder through open descriptors, so that a folder swapped for a
 * link midway does not lead the removal elsewhere. removeBelow() first compares the two paths as
 * text, then opens its way down one component at a time and looks at the last one without
 * following it. A folder goes to emptyFolder(), which recurses depth first and carries on after a
 * failure. The first errno it met travels back up and becomes the error of the Status.
 */
#include "Uninstaller/SafeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxDepth = 256;  // deeper trees are left as they are (bounded recursion)

Error failure(int code, const std::string& what, const std::filesystem::path& path)
{
    return Error::make(SafeRemoval::kErrorDomain, code, what + ": " + path.string() + ": " + std::strerror(code),
                       {{"path", path.string()}});
}

// Empties the folder open at `folder` (device `device`) and answers the first errno, 0 when all went.
int emptyFolder(int folder, dev_t device, int depth)
{
    // The top folder has depth 0, so one at depth 257 is not listed. If it holds anything its own
    // removal then fails too, but ELOOP is recorded before that and is not overwritten.
    if (depth > kMaxDepth)
        return ELOOP;
    // fdopendir() takes its descriptor over and closedir() closes it, so it gets a copy; `folder`
    // stays open for the calls relative to it and for the caller to close.
    int copy = ::dup(folder);
    if (copy < 0)
        return errno;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        int code = errno;
        ::close(copy);
        return code;
    }
    int first = 0;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        // Describes a link itself, so a link to a folder is not S_ISDIR and is unlinked like a
        // file.
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT && !first)
                first = errno;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            if (status.st_dev != device) {
                first = first ? first : EBUSY;  // a mount point: neither entered nor removed
                continue;
            }
            int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                first = first ? first : errno;
                continue;
            }
            int inner = emptyFolder(child, device, depth + 1);
            ::close(child);
            // Recorded before the folder's own removal, whose "not empty" would otherwise hide the
            // real cause.
            if (inner && !first)
                first = inner;
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && !first)
                first = errno;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT && !first) {
            first = errno;
        }
    }
    ::closedir(listing);
    return first;
}

}  // namespace

Status SafeRemoval::removeBelow(const std::filesystem::path& base, const std::filesystem::path& path)
{
    if (!base.is_absolute() || !path.is_absolute())
        return makeUnexpected(failure(EINVAL, "Not an absolute path", path));
    // Base /home/u/.config and path /home/u/.config/autostart/x give "autostart/x". The sibling
    // /home/u/.configs gives "../.configs" and is refused, which a plain prefix comparison would
    // let through.
    auto relative = path.lexically_normal().lexically_relative(base.lexically_normal());
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return makeUnexpected(failure(EINVAL, "Not inside its folder", path));
    // Walk from the base to the item's folder without following a link on the way.
    int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT ? Status{} : makeUnexpected(failure(errno, "Cannot open", base));
    std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
    // Stops before the last part: for "autostart/x" only "autostart" is opened, and "x" is handled
    // by name inside it.
    for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
        int next = ::openat(folder, parts[index].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int code = errno;
        ::close(folder);
        if (next < 0) {
            // With a folder missing on the way the item cannot exist either, which is success.
            if (code == ENOENT)
                return {};
            // ELOOP or ENOTDIR means a link or a plain file stands where a folder should.
            return makeUnexpected(failure(code == ELOOP || code == ENOTDIR ? EINVAL : code, "Cannot enter", path));
        }
        folder = next;
    }
    const std::string name = parts.back().string();
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        int code = errno;
        ::close(folder);
        return code == ENOENT ? Status{} : makeUnexpected(failure(code, "Cannot look at", path));
    }
    int code = 0;
    if (S_ISDIR(status.st_mode)) {
        struct stat parent {};
        ::fstat(folder, &parent);
        // emptyFolder() compares only what lies inside, so the item's own device is checked
        // against its parent's here.
        if (parent.st_dev != status.st_dev) {
            code = EBUSY;  // the folder is itself a mount point
        } else {
            int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) {
                code = errno;
            } else {
                code = emptyFolder(inner, status.st_dev, 0);
                ::close(inner);
                if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && !code)
                    code = errno;
            }
        }
    } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
        code = errno;
    }
    ::close(folder);
    if (code)
        return makeUnexpected(failure(code, "Cannot remove", path));
    return {};
}
