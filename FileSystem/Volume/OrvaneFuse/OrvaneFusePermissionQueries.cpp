#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePermissionQueries.h"

#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"

using orvanefuse::kWritePermission;

OrvaneFusePermissionQueries::OrvaneFusePermissionQueries(Dependencies dependencies) : m_d(std::move(dependencies))
{
    if (!m_d.validation)
        m_d.validation = std::make_shared<OrvaneFuseValidation>();
    if (!m_d.locking)
        m_d.locking = std::make_shared<OrvaneFuseNullLocking>();
}

std::shared_ptr<DKPosixPermissionsProvider> OrvaneFusePermissionQueries::posixPermissionsProvider(Dependencies dependencies)
{
    return DKPosixPermissionsProviderFactory::providerWithCloudQueries(
        std::make_shared<OrvaneFusePermissionQueries>(std::move(dependencies)));
}

bool OrvaneFusePermissionQueries::isWantedPath(const std::string& path)
{
    return !m_d.validation->isUnwantedItem(path);
}

std::optional<DKCloudPermissionQueries::MetadataItem> OrvaneFusePermissionQueries::itemAtPath(const std::string& path)
{
    auto item = m_d.metadataDb.itemAtPath(path, MetadataUsageContext::fetchingPosixPermissions);
    if (!item)
        return std::nullopt;
    return MetadataItem{item->type() == FileSystemItemType::folder ? 1 : 0, item->entryID()};
}

bool OrvaneFusePermissionQueries::isLockingEnabledForPath(const std::string& path)
{
    return m_d.locking->isLockingEnabledForPath(path);
}

bool OrvaneFusePermissionQueries::isFileLockedByOtherUserWithPath(const std::string& path, int fallback,
                                                                   bool skipCacheValidation)
{
    if (m_d.lockedByOtherUser)
        return m_d.lockedByOtherUser(path, fallback, skipCacheValidation);
    return m_d.locking->isFileLockedByOtherUserWithPath(path);
}

bool OrvaneFusePermissionQueries::isFileCollaborationActiveWithPath(const std::string&, int)
{
    return false;
}

bool OrvaneFusePermissionQueries::hasWritePermissionInFolder(const std::string& folderPath)
{
    if (!m_d.permissionDataProvider)
        return true;
    auto folder = m_d.metadataDb.itemAtPath(folderPath, MetadataUsageContext::fetchingPosixPermissions);
    if (!folder)
        return true;
    if (m_d.isOnline && !m_d.isOnline())
        return m_d.permissionDataProvider->cachedPermission(kWritePermission, folder->path()).value_or(false);
    std::optional<Error> error;
    const bool allowed = m_d.permissionDataProvider->hasPermission(kWritePermission, folder->path(), m_d.userName, error);
    if (!allowed && error && !DKPermissionDataProvider::isRefusal(*error))
        return m_d.permissionDataProvider->cachedPermission(kWritePermission, folder->path()).value_or(true);
    return allowed;
}
