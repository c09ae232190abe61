// What the desktop-sync file system shows rather than changes: local listings, the filter that keeps
// offline folders visible in every listing of the drive, attributes of items and of the volume, setting
// attributes, extended attributes of local files, and the reactions to changed offline lists.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncVFS.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncPaths.h"
#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"

using namespace desktopsync;

namespace {

constexpr const char* kUploadSuffix = "#upload";
constexpr const char* kQuarantineAttribute = "com.apple.quarantine";

// Names without regard to letter case, the first spelling kept, in the order first added.
class CaseInsensitiveNames {
public:
    bool contains(const std::string& name) const { return m_keys.contains(Unicode::lowercased(name)); }
    void add(const std::string& name)
    {
        if (m_keys.emplace(Unicode::lowercased(name), m_names.size()).second)
            m_names.push_back(name);
    }
    std::vector<std::string> names() && { return std::move(m_names); }

private:
    std::map<std::string, std::size_t> m_keys;
    std::vector<std::string> m_names;
};

bool isOfflineFilterError(const Error& error)
{
    return std::ranges::find(DKDesktopSyncVFS::kOfflineFilterErrorCodes, error.code) !=
           std::end(DKDesktopSyncVFS::kOfflineFilterErrorCodes);
}

std::string describe(const std::vector<std::string>& paths)
{
    return nlohmann::json(paths).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Listings.

Expected<std::vector<std::string>> DKDesktopSyncVFS::contentsOfDirectoryAtPath(const std::string& path)
{
    m_desktopSyncVFSFileUpdater->updateFilesForPath(path);
    CaseInsensitiveNames names;
    auto local = pathWithRoot(path);
    std::error_code error;
    std::filesystem::directory_iterator entries(local, error);
    if (error)
        return makeUnexpected(posixError(error.value()));
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        // The bare name decides, as the sync engine keeps unwanted items out of offline folders.
        if (m_c.fileSystemUnwantedItemValidator->validatePath(name, name))
            names.add(name);
    }
    if (subscribedPaths().hasExcludedChildForPath(path) && m_c.listingDataProvider)
        for (const auto& name : m_c.listingDataProvider->excludedContentsOfDirectoryAtPath(path))
            if (!names.contains(name))
                names.add(name);
    return std::move(names).names();
}

std::optional<std::vector<std::string>> DKDesktopSyncVFS::contentsOfDirectoryAtPathFilter(
    const std::vector<std::string>& contents, const std::string& path, std::optional<Error>& error)
{
    auto subscribedNames = subscribedPaths().subscribedContentsOfDirectoryAtPath(path);
    if (!error) {
        if (!subscribedNames || subscribedNames->empty())
            return contents;
        CaseInsensitiveNames names;
        for (const auto& name : *subscribedNames)
            names.add(name);
        for (const auto& name : contents)
            names.add(name);
        return std::move(names).names();
    }

    auto subscribed = subscribedPaths().subscribedPaths().value_or(Paths{});
    DKLogWarning("Filter of contents of directory returned error",
                 (nlohmann::json{{"path", path},
                                 {"errorCode", std::to_string(error->code)},
                                 {"error", error->message},
                                 {"subscribedPaths", describe(subscribed)}}));
    DKLogInfo("Filter of contents of directory returned error", (nlohmann::json{{"subscribedPaths", describe(subscribed)}}));
    CaseInsensitiveNames names;
    for (const auto& name : subscribedNames.value_or(Paths{}))
        names.add(name);
    if (!contents.empty()) {
        if (isSubscribed(path)) {
            for (const auto& name : contents)
                names.add(name);
        } else if (subscribedPaths().isPathToSubscribedPath(path)) {
            for (const auto& name : contents)
                if (subscribedPaths().isPathToSubscribedPath(CloudPath::join(path, name)))
                    names.add(name);
        }
    }
    if (isOfflineFilterError(*error))
        error.reset();
    return std::move(names).names();
}

// Attributes.

Expected<FuseItemAttributes> DKDesktopSyncVFS::attributesOfItemAtPath(const std::string& path, const UserData&)
{
    if (path.ends_with(kUploadSuffix))
        return makeUnexpected(posixError(ENOENT));
    auto attributes = localItemAttributes(pathWithRoot(path));
    if (!attributes) {
        if (m_c.redEventManager)
            (void)m_c.redEventManager->handleREDEvent(path);
        return attributes;
    }
    if (attributes->type == FuseItemType::regular && attributes->size != 0 && m_c.posixPermissionsProvider)
        return m_c.posixPermissionsProvider->attributesWithPosixPermissions(*attributes, path);
    if (attributes->type == FuseItemType::directory && isPathMarkedDeleted(path))
        return makeUnexpected(posixError(ENOENT));
    return attributes;
}

Expected<FuseVolumeAttributes> DKDesktopSyncVFS::attributesOfFileSystemForPath(const std::string& path)
{
    // Case-insensitive only where the sync folder is case-folded.
    return localVolumeAttributes(pathWithRoot(path), m_c.desktopSyncRoot);
}

Status DKDesktopSyncVFS::setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData&)
{
    auto local = pathWithRoot(path);
    auto failed = [&](int code) {
        DKLogError("Set attributes failed", (nlohmann::json{{"path", path}, {"error", code}}));
        return makeUnexpected(posixError(code));
    };
    if (attributes.size && ::truncate(local.c_str(), static_cast<off_t>(*attributes.size)) != 0)
        return failed(errno);
    // No file flags on Linux: clearing them is all that can succeed.
    if (attributes.flags && *attributes.flags != 0)
        return failed(EOPNOTSUPP);

    std::optional<std::uint32_t> permissions = attributes.permissions;
    if (permissions && m_c.posixPermissionsProvider) {
        auto current = localItemAttributes(local);
        if (current)
            permissions = m_c.posixPermissionsProvider->attributesWithPosixPermissions(*current, path).permissions;
    }
    int level = DKLogger::globalLogLevel();
    if (level == DKLoggerLevelDebug || level == DKLoggerLevelVerbose)
        DKLogDebug("Set attributes of item at path",
                   (nlohmann::json{{"path", path}, {"attributes", permissions ? std::to_string(*permissions) : ""}}));

    if (permissions && ::chmod(local.c_str(), *permissions) != 0)
        return lastError();
    return applyLocalOwnerAndDates(local, attributes);
}

// Extended attributes: on the local item itself, never through a final link.

Expected<std::vector<std::string>> DKDesktopSyncVFS::extendedAttributesOfItemAtPath(const std::string& path)
{
    return localExtendedAttributeNames(pathWithRoot(path));
}

Expected<std::string> DKDesktopSyncVFS::valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                                 std::uint32_t position)
{
    return localExtendedAttributeValue(pathWithRoot(path), name, position);
}

Status DKDesktopSyncVFS::setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                              std::uint32_t position, FuseXattrOptions options)
{
    if (name == kQuarantineAttribute)
        return {};
    return setLocalExtendedAttribute(pathWithRoot(path), name, value, position, options);
}

Status DKDesktopSyncVFS::removeExtendedAttribute(const std::string& name, const std::string& path)
{
    return removeLocalExtendedAttribute(pathWithRoot(path), name);
}

// Changes of the offline lists.

void DKDesktopSyncVFS::subscribedPathsChangedFrom(const std::optional<Paths>& from, const Paths& to)
{
    MutexLock lock(m_mutex);
    for (const auto& old : from.value_or(Paths{}))
        if (std::ranges::find(to, old) == to.end())
            unmarkPathDeleted(old);
    if (from != to)
        emptyClaimCacheLocked();
}

void DKDesktopSyncVFS::excludedPathsChangedFrom(const std::optional<Paths>& from, const Paths& to)
{
    MutexLock lock(m_mutex);
    if (from != to)
        emptyClaimCacheLocked();
}

void DKDesktopSyncVFS::excludedPathChanged(const std::string& source, const std::string& target)
{
    MutexLock lock(m_mutex);
    if (source.empty() || target.empty())
        return;
    std::error_code ignored;
    std::filesystem::rename(underRoot(m_c.desktopSyncRoot, source), underRoot(m_c.desktopSyncRoot, target), ignored);
}
