// Plain values that cross the line between the FUSE host and the file systems above it: item and volume
// attributes, the attributes a caller asks to change, move options, the caller of a request and the
// per-open object. Nothing here depends on libfuse, so the layers above build and test without it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The longest file name (one path component) in bytes; longer names are refused with ENAMETOOLONG.
inline constexpr std::size_t kFuseMaximumNameLength = 255;

// The start of the name the FUSE host moves an item to when it is removed while still open; the item goes
// away with its last close.
inline constexpr const char* kFuseHiddenPrefix = ".fuse_hidden";

enum class FuseItemType { regular, directory, symbolicLink, other };

// Attributes of one item as the kernel receives them.
struct FuseItemAttributes {
    FuseItemType type = FuseItemType::regular;
    std::uint32_t permissions = 0;  // the low 12 mode bits, e.g. 0741
    std::uint64_t size = 0;         // bytes
    std::uint64_t linkCount = 1;
    uid_t ownerAccountID = 0;
    gid_t groupOwnerAccountID = 0;
    std::optional<std::uint64_t> inode;  // the file system's own number; none lets the host number items
    std::chrono::system_clock::time_point accessDate{};
    std::chrono::system_clock::time_point modificationDate{};
    std::chrono::system_clock::time_point changeDate{};
    std::chrono::system_clock::time_point creationDate{};
    std::uint32_t flags = 0;  // file flags (chflags); Linux keeps none, carried for the file systems above
};

// What a caller asks to change (chmod, chown, truncate, utimens); absent fields stay as they are.
struct FuseSetAttributes {
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> permissions;
    std::optional<uid_t> ownerAccountID;
    std::optional<gid_t> groupOwnerAccountID;
    std::optional<std::chrono::system_clock::time_point> accessDate;
    std::optional<std::chrono::system_clock::time_point> modificationDate;
    std::optional<std::uint32_t> flags;

    bool empty() const
    {
        return !size && !permissions && !ownerAccountID && !groupOwnerAccountID && !accessDate &&
               !modificationDate && !flags;
    }
};

// Attributes of the volume (statfs) and what it supports.
struct FuseVolumeAttributes {
    std::uint64_t blockSize = 4096;
    std::uint64_t totalBlocks = 0;
    std::uint64_t freeBlocks = 0;
    std::uint64_t availableBlocks = 0;
    std::uint64_t totalNodes = 0;
    std::uint64_t freeNodes = 0;
    std::uint64_t maximumNameLength = kFuseMaximumNameLength;
    bool supportsExtendedDates = false;
    bool supportsCaseSensitiveNames = true;
    bool supportsSwapRenaming = false;
    bool supportsExclusiveRenaming = false;
    bool supportsSetVolumeName = false;
};

// Options of a move; values are bits. RENAME_EXCHANGE arrives as swap, RENAME_NOREPLACE as exclusive.
enum class FuseMoveOptions : unsigned {
    none = 0,
    swap = 1,
    exclusive = 2,
};

// Options of setting an extended attribute; values are bits. XATTR_CREATE and XATTR_REPLACE arrive here.
enum class FuseXattrOptions : unsigned {
    none = 0,
    create = 1,   // fail with EEXIST when the attribute exists
    replace = 2,  // fail with ENODATA when it does not
};

// The process behind the request being served (valid only during a delegate call).
struct FuseContext {
    pid_t processID = 0;
    uid_t userID = 0;
    gid_t groupID = 0;
};

// The state of one open, made by the file system that opens or creates a file and handed back unchanged
// with every read, write and release of that open. File systems derive their own per-open state from it.
// A descriptor reads of an open are answered from by the host itself, and what keeps it open until the
// reply has gone.
struct FuseReadDescriptor {
    int fd = -1;
    std::shared_ptr<const void> keepAlive;
};

class FuseUserData {
public:
    virtual ~FuseUserData() = default;
    // The open's own copy of the file, when every read of the open is a positional read of it: the host
    // then answers reads from the descriptor without asking the delegate. None: reads go to the delegate.
    virtual std::optional<FuseReadDescriptor> readDescriptor() const { return std::nullopt; }
    // Whether the kernel may keep the pages it cached of this file from earlier opens (the contents did
    // not change behind the kernel's back).
    virtual bool keepsKernelCache() const { return true; }
    // Whether the open's reads bypass the kernel's page cache (direct I/O): an open whose bytes are not
    // the file's contents must leave nothing in the cache that later opens would read.
    virtual bool bypassesKernelCache() const { return false; }

    // Set by the host before it releases an open that the kernel never released (the session ended under
    // it): its program may still have been writing, so what it wrote is not a finished file.
    void markAbandoned() { m_abandoned.store(true); }
    bool abandoned() const { return m_abandoned.load(); }

private:
    std::atomic<bool> m_abandoned{false};
};
