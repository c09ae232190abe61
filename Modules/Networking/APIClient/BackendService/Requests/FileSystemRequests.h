// The requests that read and change items of the cloud file system: listing, metadata, create, move,
// delete, upload, download, locks and links. Each constructor fixes every field; responses are parsed by
// the shared parser. Kept together because each is only a constructor over BaseRequest.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/FileSystemItem.h"
#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"


class FolderListingRequest final : public BaseRequest {
public:
    FolderListingRequest(const std::string& path, bool includePermissions, bool includeLocking,
                         bool includeCollaboration, const std::optional<std::string>& etag);
};

class FileMetadataRequest final : public BaseRequest {
public:
    FileMetadataRequest(const std::string& path, ItemType itemType);
};

class AddonFileMetadataRequest final : public BaseRequest {
public:
    AddonFileMetadataRequest(const std::string& endpoint, const DKFileSystemItem& item, const std::string& userId,
                             const std::string& domain);
};

class AuthorizationRequest final : public BaseRequest {
public:
    explicit AuthorizationRequest(const std::string& path);
};

class CreateFolderRequest final : public BaseRequest {
public:
    explicit CreateFolderRequest(const std::string& path);
};

class MoveItemRequest final : public BaseRequest, public FileModificationRequest {
public:
    MoveItemRequest(const std::string& source, const std::string& destination);
    const std::string& path() const override { return m_path; }

private:
    std::string m_path;
};

class DeleteItemRequest final : public BaseRetryRequest, public FileModificationRequest {
public:
    explicit DeleteItemRequest(const std::string& path);
    const std::string& path() const override { return m_path; }

private:
    std::string m_path;
};

class DownloadRequest final : public BaseRequest {
public:
    DownloadRequest(const std::string& path, const std::string& entryId);
    // The statuses 400 to 499, all refused.
    const std::set<int>& excludedStatusCodes() const override;
};

class FileUploadRequest final : public BaseRequest, public OVUploadRequest, public FileModificationRequest {
public:
    FileUploadRequest(const std::string& remotePath, const std::filesystem::path& localPath,
                      const std::string& lastModified, const std::optional<std::string>& entryId);
    const UploadData& uploadData() const override { return m_uploadData; }
    const std::string& path() const override { return m_path; }

private:
    std::string m_path;
    UploadData m_uploadData;
};

class LockFileRequest final : public BaseRetryRequest {
public:
    LockFileRequest(const std::string& path, const std::vector<std::string>& processes, const std::string& lockToken,
                    long lockTimeout);
};

class UnlockFileRequest final : public BaseRetryRequest {
public:
    // totalLockTime: seconds the lock was held; must be finite and fit 64 bits when given.
    UnlockFileRequest(const std::string& path, std::optional<double> totalLockTime);
};

class FileLockInformationRequest final : public BaseRequest {
public:
    FileLockInformationRequest(const std::string& path, ItemType itemType, bool includeCollaboration);
};

class FolderLockingInformationRequest final : public BaseRequest {
public:
    FolderLockingInformationRequest(const std::string& path, bool includeCollaboration);
};

class LinkSettingsRequest final : public BaseRequest {
public:
    LinkSettingsRequest(const std::string& path, bool isFolder);
};

class ShareLinkRequest final : public BaseRequest {
public:
    ShareLinkRequest(const std::vector<std::string>& items, const std::string& basePath, const std::string& type);
};

class ViewInCloudLinkRequest final : public BaseRequest {
public:
    ViewInCloudLinkRequest(const std::string& path, bool isFolder);
};
