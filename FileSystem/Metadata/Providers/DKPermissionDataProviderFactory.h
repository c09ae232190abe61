// Builds the drive's permission data provider: the fixed table from the service's permission texts to
// access bits (1 read, 2 write, 4 delete) and how long the rights of a folder's child folders, learnt from
// the folder's own answer, are kept.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "FileSystem/Metadata/Providers/DKPermissionDataProvider.h"

class DKPermissionDataProviderFactory {
public:
    static constexpr std::chrono::seconds kCacheExpirationTimeout{20};

    // The fixed table of permission texts; a text not in it grants nothing.
    static std::map<std::string, int> permissionMapping();

    // `apiClient` must outlive the provider. `now`: the provider's clock (tests age its answers).
    static std::unique_ptr<DKPermissionDataProvider> permissionDataProviderWithAPIClient(
        StorageWebAPI& apiClient, DKPermissionDataProvider::Now now = {});
};
