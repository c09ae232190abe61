// A virtual file system that mirrors a local folder: every path is mapped onto the root folder and every
// operation becomes the same system call there. Names are bytes and pass through unchanged; reads and
// writes are positional on the descriptor of the open, which lives in the open's DKVFSUserData.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Volume/VFS/DKOrvaneVFSProtocol.h"

// Thread-safe: all methods (no state changes after construction). Registered with a VFS manager it
// claims every path and every pair of paths it is given.
class DKLoopbackVFS : public DKOrvaneVFSProtocol {
public:
    explicit DKLoopbackVFS(std::filesystem::path rootPath);

    // The local path of a volume path: the root with the path appended as components ("/" is the root).
    virtual std::filesystem::path pathWithRoot(const std::string& path) const;
    const std::filesystem::path& rootPath() const { return m_rootPath; }

    bool executableForPath(const std::string& path) override { return true; }
    bool executableForSource(const std::string& source, const std::string& destination) override { return true; }
    // Whether the local item is a folder (a final link is not followed).
    std::optional<bool> isDirectoryAtPath(const std::string& path) override;

    Status moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options) override;
    Status removeDirectoryAtPath(const std::string& path) override;
    Status removeItemAtPath(const std::string& path) override;
    Status createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes) override;
    Expected<UserData> createFileAtPath(const std::string& path, const FuseSetAttributes& attributes,
                                        int flags) override;
    Status linkItemAtPath(const std::string& path, const std::string& otherPath) override;
    Status createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath) override;
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string& path) override;
    Expected<UserData> openFileAtPath(const std::string& path, int mode) override;
    void releaseFileAtPath(const std::string& path, const UserData& userData) override;
    Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                         std::size_t size, off_t offset) override;
    Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                          std::size_t size, off_t offset) override;
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) override;
    Status setAttributes(const FuseSetAttributes& attributes, const std::string& path,
                         const UserData& userData) override;
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData& userData) override;
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) override;
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string& path) override;
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                   std::uint32_t position) override;
    Status setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                std::uint32_t position, FuseXattrOptions options) override;
    Status removeExtendedAttribute(const std::string& name, const std::string& path) override;

protected:
    Expected<UserData> openLocal(const std::string& path, int flags, mode_t mode);

private:
    // Set once in the constructor.
    std::filesystem::path m_rootPath;
};

class DKVFSUserData;

// The open's record, or null for an open another file system made.
std::shared_ptr<DKVFSUserData> localOpenData(const DKFuseDelegateProtocol::UserData& userData);
// Positional reads and writes on the descriptor of an open's record (never a shared offset, so several
// threads do not interfere); EBADF when the record has none. A write is all or an error.
Expected<std::size_t> readLocalOpenFile(const DKFuseDelegateProtocol::UserData& userData, char* buffer,
                                        std::size_t size, off_t offset);
Expected<std::size_t> writeLocalOpenFile(const DKFuseDelegateProtocol::UserData& userData, const char* buffer,
                                         std::size_t size, off_t offset);
// Removes a local item: a file or link by unlinking it, a folder with everything in it.
Status removeLocalItem(const std::filesystem::path& local);
// Extended attributes of a local item itself, never through a final link. Linux attributes have no
// positions: a position other than 0 is EINVAL.
Expected<std::vector<std::string>> localExtendedAttributeNames(const std::filesystem::path& local);
Expected<std::string> localExtendedAttributeValue(const std::filesystem::path& local, const std::string& name,
                                                  std::uint32_t position);
Status setLocalExtendedAttribute(const std::filesystem::path& local, const std::string& name, const std::string& value,
                                 std::uint32_t position, FuseXattrOptions options);
Status removeLocalExtendedAttribute(const std::filesystem::path& local, const std::string& name);

// A point in time as the system's file times take it.
timespec toTimespec(std::chrono::system_clock::time_point time);
// Sets the owner, group and dates the attributes carry on a local item (a final link is not followed);
// what they leave out stays as it is.
Status applyLocalOwnerAndDates(const std::filesystem::path& local, const FuseSetAttributes& attributes);
// Attributes of a local item as the volume reports them (lstat: a final link is not followed).
Expected<FuseItemAttributes> localItemAttributes(const std::filesystem::path& path);
// Attributes of the local volume holding `path`; names compare case-insensitively only where the folder
// `caseProbe` is case-folded (ext4 casefold), case-sensitively when that cannot be told.
Expected<FuseVolumeAttributes> localVolumeAttributes(const std::filesystem::path& path,
                                                     const std::filesystem::path& caseProbe);
