// The single delegate of the mounted volume: for each call it checks path lengths where creating or moving
// could exceed the limit, turns the volume path into a cloud path (start path in front, NFC), writes the
// general-actions line and the item-log entry, and hands the call to the VFS manager, which runs it on the
// file system that claims the path. It owns no file-system logic of its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSManager.h"
#include "FileSystem/Volume/VFS/OVLogItemsManagerProtocol.h"
#include "Platform/FUSE/DKFuseDelegateProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods, no lock held while routing (the path cache has its own lock; every per-call
// state lives in the call). The manager and collaborators are held strongly.
class DKVFSUserData;

class DKOrvaneVFS : public DKFuseDelegateProtocol {
public:
    // The drive's cloud start path, read when a volume path is first transformed.
    using CloudStartPathProvider = std::function<std::string()>;
    // Writes one line to the general-actions log (the daemon's default: the shared general-actions log).
    using GeneralActionsLog = std::function<void(const std::string& line)>;

    // A path of this many UTF-16 code units or more is too long (840 are accepted).
    static constexpr std::size_t kMaximumPathLength = 840;
    // The path cache is dropped whole when it grows past this many entries (it only costs recomputation).
    static constexpr std::size_t kPathCacheLimit = 200000;

    DKOrvaneVFS(std::shared_ptr<DKOrvaneVFSManager> manager, std::shared_ptr<OVLogItemsManagerProtocol> logItemsManager,
                std::shared_ptr<DKApplicationProviderProtocol> applicationProvider,
                CloudStartPathProvider cloudStartPath, GeneralActionsLog generalActionsLog = nullptr);

    // Item logging follows the cloud configuration's "localReadEventsEnabled" (on at start).
    void setLocalReadEventsEnabled(bool enabled) { m_localReadEventsEnabled = enabled; }
    bool localReadEventsEnabled() const { return m_localReadEventsEnabled; }

    // True (and the log line "[OrvaneVFS] Path too long") for 841 or more UTF-16 code units.
    static bool pathTooLong(const std::string& path);
    // The start path joined with the volume path as components, in NFC; cached per volume path.
    std::string transformedPathFor(const std::string& volumePath);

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
    Status flushFileAtPath(const std::string& path, const UserData& userData) override;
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
    Status preallocateFileAtPath(const std::string& path, const UserData& userData, int mode, off_t offset,
                                 off_t length) override;

private:
    void logItem(const std::string& path, DKItemLogActionType actionType, const UserData& userData = nullptr);
    void logItemOfOpen(const std::string& path, DKItemLogActionType actionType, const DKVFSUserData* open);
    void writeGeneralAction(const std::string& line);
    // Runs `call` on the first file system that claims `path`; the answer of `fallback()` when none takes
    // it (without one: ENOENT).
    template <typename Result, typename Call, typename Fallback>
    Result routeFirst(const std::string& path, Call&& call, Fallback&& fallback);
    template <typename Result, typename Call>
    Result routeFirst(const std::string& path, Call&& call);
    // The volume path turned into its cloud path and routed: `call(vfs, cloudPath)` on the first file
    // system that claims it, ENOENT when none takes it.
    template <typename Call>
    auto routed(const std::string& volumePath, Call&& call);
    // The spellings of names made through the volume in another form than the composed one the cloud
    // paths use (a name typed decomposed), so that a listing shows each such name with the bytes it was
    // made with. Recorded when a create, a folder creation, a link or a move succeeds; forgotten when the
    // item is removed or moved away.
    void rememberSpelling(const std::string& cloudPath, const std::string& volumePath);
    void forgetSpelling(const std::string& cloudPath);

    // Set once in the constructor.
    std::shared_ptr<DKOrvaneVFSManager> m_manager;
    std::shared_ptr<OVLogItemsManagerProtocol> m_logItemsManager;
    std::shared_ptr<DKApplicationProviderProtocol> m_applicationProvider;
    CloudStartPathProvider m_cloudStartPath;
    GeneralActionsLog m_generalActionsLog;
    std::atomic<bool> m_localReadEventsEnabled{true};
    // Guarded by m_pathCacheMutex.
    SharedMutex m_pathCacheMutex;
    std::unordered_map<std::string, std::string> m_pathCache GUARDED_BY(m_pathCacheMutex);
    // Guarded by m_spellingsMutex: lower-cased cloud path -> the name as it was made. Dropped whole past
    // kPathCacheLimit entries.
    Mutex m_spellingsMutex;
    std::unordered_map<std::string, std::string> m_madeSpellings GUARDED_BY(m_spellingsMutex);
};
