// What the cloud file system's POSIX permissions ask about an item: the unwanted-item rules, the metadata
// database, the cloud file system's locking (whether another user holds a file's lock) and the folder
// rights of the permission data provider (fetched once per folder, then refreshed in the background while
// the old answer is used). Co-editing is not known here: it never makes a file read-only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseTransfers.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseValidation.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProvider.h"
#include "FileSystem/Volume/VFS/DKPosixPermissionsProviderFactory.h"

// Thread-safe: all methods (the collaborators are).
class OrvaneFusePermissionQueries final : public DKCloudPermissionQueries {
public:
    // Every reference must outlive the object; pointers may be null where said.
    struct Dependencies {
        MetadataStorage& metadataDb;
        DKPermissionDataProvider* permissionDataProvider = nullptr;  // null: every folder is writable
        std::string userName;                                        // the drive's user
        std::shared_ptr<OrvaneFuseLocking> locking;                  // null: nothing is locked
        std::shared_ptr<OrvaneFuseValidation> validation;            // null: the default rules
        // Whether another user holds the file's lock (path, missing-lock fallback as its raw value, skip
        // the cache's validation); empty: the locking's own answer. The daemon answers from the locking
        // engine's cache without re-validating it, as the modes are asked for every item shown.
        std::function<bool(const std::string& path, int fallback, bool skipCacheValidation)> lockedByOtherUser;
        // Whether the service can be reached now; empty: always. While it cannot, the folder rights are
        // read from what the provider kept and never asked of the service.
        std::function<bool()> isOnline;
    };

    explicit OrvaneFusePermissionQueries(Dependencies dependencies);
    // The cloud file system's POSIX permissions provider over these queries.
    static std::shared_ptr<DKPosixPermissionsProvider> posixPermissionsProvider(Dependencies dependencies);

    bool isWantedPath(const std::string& path) override;
    std::optional<MetadataItem> itemAtPath(const std::string& path) override;
    bool isLockingEnabledForPath(const std::string& path) override;
    bool isFileLockedByOtherUserWithPath(const std::string& path, int fallback, bool skipCacheValidation) override;
    bool isFileCollaborationActiveWithPath(const std::string& path, int fallback) override;
    // A folder the metadata database does not know is not in the cloud (yet): nothing of the cloud's
    // rights applies to it, and it is writable. For the others the provider's answer; a folder whose
    // rights were never fetched and cannot be fetched now is not writable. While offline nothing is asked
    // of the service: every item shown would wait for the network to fail. Online, a check that ended in
    // an error (the service did not answer, or failed) is no refusal: the kept answer tells, else the
    // folder shows writable, so that a change in it reaches the file system, which tells that the service
    // could not be reached instead of the kernel's "Permission denied".
    bool hasWritePermissionInFolder(const std::string& folderPath) override;

private:
    // Set once in the constructor.
    Dependencies m_d;
};
