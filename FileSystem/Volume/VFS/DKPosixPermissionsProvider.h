// The POSIX permission bits a file system puts into an item's attributes, summed from three blocks
// (owner, group, other). DKPosixPermissionsProviderFactory builds the daemon's two providers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/FUSE/FuseTypes.h"

// Thread-safe: all methods (the blocks are set once).
class DKPosixPermissionsProvider {
public:
    using PermissionBlock = std::function<std::optional<std::uint32_t>(const std::string& path,
                                                                       const FuseItemAttributes& attributes)>;
    static constexpr std::uint32_t kOwnerReadWrite = 0700;
    static constexpr std::uint32_t kOwnerReadOnly = 0500;
    static constexpr std::uint32_t kGroupRead = 0040;
    static constexpr std::uint32_t kOtherSearch = 0001;

    DKPosixPermissionsProvider(PermissionBlock owner, PermissionBlock group, PermissionBlock other);

    // The attributes with the summed mode; unchanged when no block answers.
    FuseItemAttributes attributesWithPosixPermissions(FuseItemAttributes attributes, const std::string& path) const;

private:
    // Set once in the constructor.
    PermissionBlock m_owner;
    PermissionBlock m_group;
    PermissionBlock m_other;
};
