// The POSIX permission bits a file system puts into an item's attributes, summed from three blocks
// (owner, group, other). DKPosixPermissionsProviderFactory builds the daemon's two providers. The group's
// and others' bits a chmod of an item chose are kept for it while the daemon runs, in place of what the
// blocks give them, so that a copy program that sets a mode (rsync -a, cp -p) finds that mode the next
// time: the owner's bits stay the blocks' (they tell the cloud's rights and locks), and a file keeps no
// execute bit.
#pragma once

#include <cstdint>
#include <map>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Dispatch/Mutex.h"
#include "Platform/FUSE/FuseTypes.h"

// Thread-safe: all methods (the blocks are set once; m_mutex guards the chosen bits only and is never held
// while a block is called).
class DKPosixPermissionsProvider {
public:
    using PermissionBlock = std::function<std::optional<std::uint32_t>(const std::string& path,
                                                                       const FuseItemAttributes& attributes)>;
    static constexpr std::uint32_t kOwnerReadWrite = 0700;
    static constexpr std::uint32_t kOwnerReadOnly = 0500;
    static constexpr std::uint32_t kGroupRead = 0040;
    static constexpr std::uint32_t kOtherSearch = 0001;

    DKPosixPermissionsProvider(PermissionBlock owner, PermissionBlock group, PermissionBlock other);

    // A chmod of the item at `path` to `mode`: its group's and others' bits are shown from now on (a
    // file's without execute). Paths are compared without regard to letter case.
    void keepChosenMode(const std::string& path, std::uint32_t mode, FuseItemType type);
    // The item, and every item below it, was renamed or moved: the chosen bits go with it.
    void moveChosenModes(const std::string& source, const std::string& destination);
    // The item, and every item below it, is gone.
    void forgetChosenModes(const std::string& path);

    // The attributes with the summed mode, the chosen bits in place of the group's and others'; unchanged
    // when no block answers.
    FuseItemAttributes attributesWithPosixPermissions(FuseItemAttributes attributes, const std::string& path) const;

private:
    static constexpr std::uint32_t kGroupAndOther = 0077;
    static constexpr std::uint32_t kGroupAndOtherExecute = 0011;

    // Set once in the constructor.
    PermissionBlock m_owner;
    PermissionBlock m_group;
    PermissionBlock m_other;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::map<std::string, std::uint32_t> m_chosenModes GUARDED_BY(m_mutex);  // lowercased path -> group and other bits
};
