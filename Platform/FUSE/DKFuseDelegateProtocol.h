// The operations the FUSE host calls for every request on a mounted volume: one call per kernel request,
// paths relative to the volume root ("/" is the root, names as the kernel gives them). Errors are our
// Error values; the host turns them into error numbers (POSIX domain: the code; anything else: EIO).
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"
#include "Platform/FUSE/FuseTypes.h"
#include "Platform/FileSystem/PosixError.h"

// Implementations are called concurrently from the host's threads (the host is created thread-safe):
// every method must be safe to call from any thread at any time while mounted.
class DKFuseDelegateProtocol {
public:
    using UserData = std::shared_ptr<FuseUserData>;

    virtual ~DKFuseDelegateProtocol() = default;

    // rename(2)/renameat2(2): one atomic move; `swap` exchanges two existing items, `exclusive` fails with
    // EEXIST when the destination exists.
    [[nodiscard]] virtual Status moveItemAtPath(const std::string& source, const std::string& destination,
                                                FuseMoveOptions options) = 0;
    // rmdir(2): ENOTEMPTY for a folder with contents.
    [[nodiscard]] virtual Status removeDirectoryAtPath(const std::string& path) = 0;
    // unlink(2).
    [[nodiscard]] virtual Status removeItemAtPath(const std::string& path) = 0;
    // mkdir(2); `attributes.permissions` carries the requested mode.
    [[nodiscard]] virtual Status createDirectoryAtPath(const std::string& path,
                                                       const FuseSetAttributes& attributes) = 0;
    // open(2) with O_CREAT: creates and opens the file with the open `flags`; the answer is the per-open
    // object that comes back with every read, write and the release of this open.
    [[nodiscard]] virtual Expected<UserData> createFileAtPath(const std::string& path,
                                                              const FuseSetAttributes& attributes, int flags) = 0;
    // link(2): a new name `otherPath` for the item at `path`.
    [[nodiscard]] virtual Status linkItemAtPath(const std::string& path, const std::string& otherPath) = 0;
    // symlink(2): a link at `path` whose target is `destinationPath`, unchanged.
    [[nodiscard]] virtual Status createSymbolicLinkAtPath(const std::string& path,
                                                          const std::string& destinationPath) = 0;
    // readlink(2).
    [[nodiscard]] virtual Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string& path) = 0;
    // open(2) of an existing file; `mode` is the open flags (compare `mode & O_ACCMODE`).
    [[nodiscard]] virtual Expected<UserData> openFileAtPath(const std::string& path, int mode) = 0;
    // The last close of an open; called exactly once for every successful open or create, also when the
    // session ends before the kernel released it. `path` is the item's current path when known, else the
    // path it was opened with.
    virtual void releaseFileAtPath(const std::string& path, const UserData& userData) = 0;
    // pread: up to `size` bytes at `offset` into `buffer`; 0 at or past the end.
    [[nodiscard]] virtual Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData,
                                                               char* buffer, std::size_t size, off_t offset) = 0;
    // pwrite: `size` bytes at `offset`; the answer is the count written.
    [[nodiscard]] virtual Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData,
                                                                const char* buffer, std::size_t size,
                                                                off_t offset) = 0;
    // The names in the folder, without "." and "..".
    [[nodiscard]] virtual Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) = 0;
    // chmod, chown, truncate, utimens; `userData` is the open's when the change came through one, else null.
    [[nodiscard]] virtual Status setAttributes(const FuseSetAttributes& attributes, const std::string& path,
                                               const UserData& userData) = 0;
    // stat(2) of the item itself (a final link is not followed); `userData` as above.
    [[nodiscard]] virtual Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path,
                                                                              const UserData& userData) = 0;
    // statfs(2).
    [[nodiscard]] virtual Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) = 0;
    // listxattr(2): the attribute names.
    [[nodiscard]] virtual Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(
        const std::string& path) = 0;
    // getxattr(2): ENODATA when the item has no such attribute.
    [[nodiscard]] virtual Expected<std::string> valueOfExtendedAttribute(const std::string& name,
                                                                         const std::string& path,
                                                                         std::uint32_t position) = 0;
    // setxattr(2).
    [[nodiscard]] virtual Status setExtendedAttribute(const std::string& name, const std::string& path,
                                                      const std::string& value, std::uint32_t position,
                                                      FuseXattrOptions options) = 0;
    // removexattr(2): ENODATA when the item has no such attribute.
    [[nodiscard]] virtual Status removeExtendedAttribute(const std::string& name, const std::string& path) = 0;

    // close(2) of a descriptor of an open: sent for every close, duplicates included, while the release
    // comes only with the last one (and the kernel may send it after close() returned). The caller waits
    // for this answer, so what must outlast the process is made durable here; an error reaches close().
    // The default does nothing.
    [[nodiscard]] virtual Status flushFileAtPath(const std::string& path, const UserData& userData)
    {
        return {};
    }

    // fallocate(2) with its `mode` bits; file systems that cannot preallocate keep the default (EOPNOTSUPP).
    [[nodiscard]] virtual Status preallocateFileAtPath(const std::string& path, const UserData& userData, int mode,
                                                       off_t offset, off_t length);

    // Optional operations of the routing layers above; the host never calls them. None means the
    // implementation does not take part.
    // The clean-up after a removed folder.
    [[nodiscard]] virtual std::optional<Status> removeDirectoryAtPathExtension(const std::string& path)
    {
        return std::nullopt;
    }
    // The names in the folder together with the error the listing came with: an error with names (a
    // listing answered from what is stored while the service cannot be reached) leaves it to the routing
    // layers' filters what shows; an error without names is a failed listing. The default answers what
    // contentsOfDirectoryAtPath() does.
    [[nodiscard]] virtual std::vector<std::string> contentsAndErrorOfDirectoryAtPath(const std::string& path,
                                                                                     std::optional<Error>& error)
    {
        auto listed = contentsOfDirectoryAtPath(path);
        if (listed)
            return std::move(*listed);
        error = std::move(listed.error());
        return {};
    }
    // An error when this implementation refuses to carry out the move (the next one may take it); none
    // when it does not refuse it.
    [[nodiscard]] virtual std::optional<Error> blockMoveItemAtPath(const std::string& source,
                                                                   const std::string& destination)
    {
        return std::nullopt;
    }
};

inline Status DKFuseDelegateProtocol::preallocateFileAtPath(const std::string&, const UserData&, int, off_t, off_t)
{
    return makeUnexpected(Error{kPOSIXErrorDomain, EOPNOTSUPP, "preallocation is not supported"});
}
