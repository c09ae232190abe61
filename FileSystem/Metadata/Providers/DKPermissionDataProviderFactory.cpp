/*
 * Hands the provider its permission table and the lifetime of child folders' rights.
 */
#include "FileSystem/Metadata/Providers/DKPermissionDataProviderFactory.h"

std::map<std::string, int> DKPermissionDataProviderFactory::permissionMapping()
{
    // Values are sums of access bits: 3 is 1 + 2, 7 is 1 + 2 + 4.
    return {{"NAV", 1}, {"READ", 1}, {"VIEWER_ONLY", 1}, {"READWRITE", 3}, {"MODIFY", 7}, {"RWD", 7}};
}

std::unique_ptr<DKPermissionDataProvider> DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(
    StorageWebAPI& apiClient, DKPermissionDataProvider::Now now)
{
    return std::make_unique<DKPermissionDataProvider>(permissionMapping(), kCacheExpirationTimeout, apiClient, std::move(now));
}
