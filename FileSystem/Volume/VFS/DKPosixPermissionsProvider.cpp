#include "FileSystem/Volume/VFS/DKPosixPermissionsProvider.h"

DKPosixPermissionsProvider::DKPosixPermissionsProvider(PermissionBlock owner, PermissionBlock group,
                                                       PermissionBlock other)
    : m_owner(std::move(owner)), m_group(std::move(group)), m_other(std::move(other))
{
}

FuseItemAttributes DKPosixPermissionsProvider::attributesWithPosixPermissions(FuseItemAttributes attributes,
                                                                               const std::string& path) const
{
    std::optional<std::uint32_t> mode;
    for (const auto* block : {&m_owner, &m_group, &m_other}) {
        if (!*block)
            continue;
        if (auto bits = (*block)(path, attributes))
            mode = mode.value_or(0) + *bits;
    }
    if (mode)
        attributes.permissions = *mode;
    return attributes;
}
