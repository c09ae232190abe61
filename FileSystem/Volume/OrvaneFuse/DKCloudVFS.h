// The virtual file system that serves the drive's cloud tree: every path no other file system claims. It
// passes each call to the cloud file system (or its timing proxy) and adds what depends on the
// connection: uploads pause while offline, operations that would change the cloud are refused with
// ENETUNREACH, and offline only the offline folders stay visible.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem/Metadata/DKSubscribedPaths.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseTransfers.h"
#include "FileSystem/Volume/VFS/DKFuseForwardingDelegate.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSProtocol.h"

// Thread-safe: all methods; the connection state is atomic and may change between two calls.
class DKCloudVFS : public DKFuseForwardingDelegate<DKOrvaneVFSProtocol> {
public:
    struct ConnectionStatus {
        bool hasAnyConnection = true;
        bool isSyncEnabled = true;
        bool hasLimitedConnection = false;
    };
    // Shown when the service refuses to list a folder (the folder's path, the service's message).
    using ListingRefusedAlert = std::function<void(const std::string& path, const std::string& description)>;
    // Shown when a folder is refused at the drive's root (the folder's path).
    using RootFolderRefusedAlert = std::function<void(const std::string& path)>;

    // `subscribedPaths` may be null (no offline folders). `offlineCachePath`: the drive's sync folder that
    // holds the local copies of offline folders.
    DKCloudVFS(std::shared_ptr<DKFuseDelegateProtocol> orvaneFuse, std::shared_ptr<DKSubscribedPaths> subscribedPaths,
               std::shared_ptr<OrvaneFuseUploading> uploading, ConnectionStatus status, std::string cloudStartPath,
               std::filesystem::path offlineCachePath, ListingRefusedAlert listingRefusedAlert = nullptr,
               RootFolderRefusedAlert rootFolderRefusedAlert = nullptr);

    // The connection monitor's report: uploads pause when the drive goes offline and resume when it returns.
    void connectionStatusChanged(const ConnectionStatus& status);
    bool isOffline() const { return m_isOffline; }

    bool executableForPath(const std::string&) override { return true; }
    bool executableForSource(const std::string&, const std::string&) override { return true; }
    // Refused offline (ENETUNREACH), else the cloud file system's move checks. A check that lets the move
    // through opens the call's one time-out for the service, which the move of the same paths takes over
    // and ends: that move must come next on the same thread (as the routing delegate calls them).
    std::optional<Error> blockMoveItemAtPath(const std::string& source, const std::string& destination) override;
    std::optional<bool> isDirectoryAtPath(const std::string& path) override;
    std::optional<Status> moveCachedItemAtPath(const std::string&, const std::string&) override { return std::nullopt; }

    // Refused offline (ENETUNREACH); every call not listed here goes to the cloud file system unchanged.
    Status moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options) override;
    Status removeDirectoryAtPath(const std::string& path) override;
    Status removeItemAtPath(const std::string& path) override;
    // A folder directly at the drive's root (when the drive starts at the cloud's root) is refused with
    // EACCES and an alert: the root has no cloud item to create it under, so it would live only in the
    // cache and nothing written into it would ever upload.
    Status createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes) override;
    Expected<UserData> createFileAtPath(const std::string& path, const FuseSetAttributes& attributes, int flags) override;
    Status createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath) override;
    Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                          std::size_t size, off_t offset) override;
    // Within one request time-out for the service, as every call the kernel waits for (StorageCallDeadline).
    Expected<UserData> openFileAtPath(const std::string& path, int mode) override;
    Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                         std::size_t size, off_t offset) override;
    Status setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData& userData) override;
    Status setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                std::uint32_t position, FuseXattrOptions options) override;
    Status removeExtendedAttribute(const std::string& name, const std::string& path) override;
    // A listing the service refuses (403) answers EACCES, with the alert.
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) override;
    // The same, with the error that came with the names (an unreachable network's, with the stored
    // names) passed on for the routing layers' filters.
    std::vector<std::string> contentsAndErrorOfDirectoryAtPath(const std::string& path, std::optional<Error>& error) override;
    // Offline only the start, the offline folders and the paths to them are visible (and an open file to
    // its holder); on a limited connection the paths to the offline folders answer their local copies, and
    // offline or with the cloud gone so do those the stored listings lack.
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData& userData) override;

    // The POSIX error ENETUNREACH of an operation refused offline.
    static Error networkUnreachableError();

private:
    // The alert of a listing the service refused, and the kernel's "permission denied" for it; other
    // errors unchanged.
    Error listingError(const std::string& path, Error error);
    // The attributes of the path's local copy in the sync folder, or the error of its lstat().
    Expected<FuseItemAttributes> localCopyAttributes(const std::string& path) const;
    // True (with the warning logged) when the drive is offline and the operation must be refused.
    bool refuseOffline(const char* callbackName, const std::string& path, const std::string& destination = {});
    // The call's answer, or ENETUNREACH (and the warning) when the drive is offline.
    template <typename Call>
    auto unlessOffline(const char* callbackName, const std::string& path, Call&& call) -> decltype(call());

    // Set once in the constructor.
    const std::shared_ptr<DKSubscribedPaths> m_subscribedPaths;
    const std::shared_ptr<OrvaneFuseUploading> m_uploading;
    const std::string m_cloudStartPath;
    const std::filesystem::path m_offlineCachePath;
    const ListingRefusedAlert m_listingRefusedAlert;
    const RootFolderRefusedAlert m_rootFolderRefusedAlert;
    std::atomic<bool> m_isOffline;
    std::atomic<bool> m_hasLimitedConnection;
};
