#include "FileSystem/Volume/OrvaneFuse/DKCloudVFS.h"

#include <sys/stat.h>

#include <memory>
#include <optional>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePaths.h"

using namespace orvanefuse;

namespace {

constexpr int kForbiddenStatus = 403;  // the service refuses to list the folder

bool offlineFor(const DKCloudVFS::ConnectionStatus& status) { return !(status.hasAnyConnection && status.isSyncEnabled); }

// The kernel waits for a rename as one call: its block check (whose lock questions may wait for the
// service) and its move share one time-out. The check that lets a move through leaves the call's scope
// open on its thread for that move, which comes next on the same thread and closes it.
struct MoveCall {
    std::string source;
    std::string destination;
    std::unique_ptr<StorageCallDeadline> scope;
};
thread_local std::optional<MoveCall> t_moveCall;

}  // namespace

DKCloudVFS::DKCloudVFS(std::shared_ptr<DKFuseDelegateProtocol> orvaneFuse, std::shared_ptr<DKSubscribedPaths> subscribedPaths,
                       std::shared_ptr<OrvaneFuseUploading> uploading, ConnectionStatus status, std::string cloudStartPath,
                       std::filesystem::path offlineCachePath, ListingRefusedAlert listingRefusedAlert,
                       RootFolderRefusedAlert rootFolderRefusedAlert)
    : DKFuseForwardingDelegate(std::move(orvaneFuse))
    , m_subscribedPaths(std::move(subscribedPaths))
    , m_uploading(uploading ? std::move(uploading) : std::make_shared<OrvaneFuseNullUploading>())
    , m_cloudStartPath(cloudStartPath.empty() ? "/" : std::move(cloudStartPath))
    , m_offlineCachePath(std::move(offlineCachePath))
    , m_listingRefusedAlert(std::move(listingRefusedAlert))
    , m_rootFolderRefusedAlert(std::move(rootFolderRefusedAlert))
    , m_isOffline(offlineFor(status))
    , m_hasLimitedConnection(status.hasLimitedConnection)
{
}

Error DKCloudVFS::networkUnreachableError() { return posixError(ENETUNREACH, "Cannot perform action - internet is not reachable."); }

void DKCloudVFS::connectionStatusChanged(const ConnectionStatus& status)
{
    m_hasLimitedConnection = status.hasLimitedConnection;
    const bool offline = offlineFor(status);
    const bool wasOffline = m_isOffline.exchange(offline);
    if (wasOffline && !offline)
        m_uploading->resumeUploads();
    else if (!wasOffline && offline)
        m_uploading->pauseUploads();
}

bool DKCloudVFS::refuseOffline(const char* callbackName, const std::string& path, const std::string& destination)
{
    if (!m_isOffline)
        return false;
    DKLogWarning("Cannot perform action - internet is not reachable.",
                 (nlohmann::json{{"component", "DKCloudVFS"}, {"callback name", callbackName}, {"path", path}, {"destination", destination}}));
    return true;
}

template <typename Call>
auto DKCloudVFS::unlessOffline(const char* callbackName, const std::string& path, Call&& call) -> decltype(call())
{
    if (refuseOffline(callbackName, path))
        return makeUnexpected(networkUnreachableError());
    return call();
}

std::optional<Error> DKCloudVFS::blockMoveItemAtPath(const std::string& source, const std::string& destination)
{
    t_moveCall.reset();  // a check whose move never came
    if (refuseOffline("moveItemAtPath", source, destination))
        return networkUnreachableError();
    auto scope = std::make_unique<StorageCallDeadline>();
    auto blocked = m_forwarded->blockMoveItemAtPath(source, destination);
    if (!blocked)
        t_moveCall = MoveCall{source, destination, std::move(scope)};
    return blocked;
}

std::optional<bool> DKCloudVFS::isDirectoryAtPath(const std::string& path)
{
    auto attributes = m_forwarded->attributesOfItemAtPath(path, nullptr);
    return attributes && attributes->type == FuseItemType::directory;
}

Status DKCloudVFS::moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options)
{
    // The scope its block check opened, when the check was of this move.
    std::optional<MoveCall> checked;
    checked.swap(t_moveCall);
    if (checked && (checked->source != source || checked->destination != destination))
        checked.reset();
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    if (refuseOffline("moveItemAtPath", source, destination))
        return makeUnexpected(networkUnreachableError());
    return m_forwarded->moveItemAtPath(source, destination, options);
}

Status DKCloudVFS::removeDirectoryAtPath(const std::string& path)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("removeDirectoryAtPath", path, [&] { return m_forwarded->removeDirectoryAtPath(path); });
}

Status DKCloudVFS::removeItemAtPath(const std::string& path)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("removeItemAtPath", path, [&] { return m_forwarded->removeItemAtPath(path); });
}

Status DKCloudVFS::createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    if (refuseOffline("createDirectoryAtPath", path))
        return makeUnexpected(networkUnreachableError());
    if (!CloudPath::isRoot(path) && CloudPath::isRoot(CloudPath::parent(path))) {
        if (m_rootFolderRefusedAlert)
            m_rootFolderRefusedAlert(path);
        DKLogError("Creating directory at path failed with permission error",
                   (nlohmann::json{{"path", path}, {"permissionError", "Folders cannot be created at the drive's root"}}));
        return fail(EACCES, "Folders cannot be created at the drive's root");
    }
    return m_forwarded->createDirectoryAtPath(path, attributes);
}

Expected<DKFuseDelegateProtocol::UserData> DKCloudVFS::createFileAtPath(const std::string& path,
                                                                        const FuseSetAttributes& attributes, int flags)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("createFileAtPath", path, [&] {
        return m_forwarded->createFileAtPath(path, attributes, flags);
    });
}

Status DKCloudVFS::createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("createSymbolicLinkAtPath", path, [&] {
        return m_forwarded->createSymbolicLinkAtPath(path, destinationPath);
    });
}

Expected<std::size_t> DKCloudVFS::writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                                  std::size_t size, off_t offset)
{
    return unlessOffline("writeFileAtPath", path, [&] {
        return m_forwarded->writeFileAtPath(path, userData, buffer, size, offset);
    });
}

Expected<DKFuseDelegateProtocol::UserData> DKCloudVFS::openFileAtPath(const std::string& path, int mode)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return m_forwarded->openFileAtPath(path, mode);
}

Expected<std::size_t> DKCloudVFS::readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                                 std::size_t size, off_t offset)
{
    StorageCallDeadline call;  // the kernel waits for this call: its reads of the service share one time-out
    return m_forwarded->readFileAtPath(path, userData, buffer, size, offset);
}

Expected<std::vector<std::string>> DKCloudVFS::contentsOfDirectoryAtPath(const std::string& path)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    auto contents = m_forwarded->contentsOfDirectoryAtPath(path);
    if (!contents)
        return makeUnexpected(listingError(path, std::move(contents.error())));
    return contents;
}

std::vector<std::string> DKCloudVFS::contentsAndErrorOfDirectoryAtPath(const std::string& path, std::optional<Error>& error)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    auto names = m_forwarded->contentsAndErrorOfDirectoryAtPath(path, error);
    if (error)
        error = listingError(path, std::move(*error));
    return names;
}

Error DKCloudVFS::listingError(const std::string& path, Error error)
{
    if (error.code != kForbiddenStatus)
        return error;
    if (m_listingRefusedAlert)
        m_listingRefusedAlert(path, error.message);
    return posixError(EACCES, error.message);  // the kernel's "permission denied"
}

Status DKCloudVFS::setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData& userData)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("setAttributes", path, [&] { return m_forwarded->setAttributes(attributes, path, userData); });
}

Expected<FuseItemAttributes> DKCloudVFS::attributesOfItemAtPath(const std::string& path, const UserData& userData)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    auto attributes = m_forwarded->attributesOfItemAtPath(path, userData);
    const bool isStart = path == m_cloudStartPath || CloudPath::isRoot(path);
    // A folder the cloud gained after its parent was last listed, on the way to an offline folder or the
    // offline folder itself, has no stored item while the cloud cannot be asked: the parent's listing
    // names it all the same, and its local copy in the sync folder answers for it.
    auto orLocalCopy = [&](Expected<FuseItemAttributes> answer) -> Expected<FuseItemAttributes> {
        if (answer || answer.error().domain != kPOSIXErrorDomain || answer.error().code != ENOENT)
            return answer;
        auto local = localCopyAttributes(path);
        return local ? std::move(local) : std::move(answer);
    };
    if (m_isOffline) {
        // The attributes of an open file, which the kernel asks between the reads of its holder: the file
        // stays the holder's, whose reads answer their bytes or EIO (an ENOENT here would fail the read).
        if (isStart || (userData && attributes))
            return attributes;
        if (m_subscribedPaths) {
            if (m_subscribedPaths->isExcludedPath(path))
                return fail(ENOENT, "Excluded while offline");
            if (m_subscribedPaths->isPathToSubscribedPath(path) || m_subscribedPaths->isSubscribedPath(path))
                return orLocalCopy(std::move(attributes));
        }
        return fail(ENOENT, "Not available offline");
    }
    if (isStart || !m_subscribedPaths)
        return attributes;
    if (m_hasLimitedConnection && m_subscribedPaths->isPathToSubscribedPath(path))
        return localCopyAttributes(path);
    // The cloud gone with the network up answers the same as offline.
    if (m_subscribedPaths->isPathToSubscribedPath(path) || m_subscribedPaths->isSubscribedPath(path))
        return orLocalCopy(std::move(attributes));
    return attributes;
}

Expected<FuseItemAttributes> DKCloudVFS::localCopyAttributes(const std::string& path) const
{
    struct stat status {};
    const auto relative = path.find_first_not_of('/');
    auto local = m_offlineCachePath / path.substr(relative == std::string::npos ? path.size() : relative);
    if (::lstat(local.c_str(), &status) != 0)
        return fail(errno, "No local copy of the offline folder");
    FuseItemAttributes result;
    result.type = S_ISDIR(status.st_mode) ? FuseItemType::directory : FuseItemType::regular;
    result.permissions = status.st_mode & 07777;
    result.size = static_cast<std::uint64_t>(status.st_size);
    result.modificationDate = std::chrono::system_clock::from_time_t(status.st_mtime);
    result.changeDate = result.modificationDate;
    result.accessDate = result.modificationDate;
    return result;
}

Status DKCloudVFS::setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                        std::uint32_t position, FuseXattrOptions options)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("setExtendedAttribute", path, [&] {
        return m_forwarded->setExtendedAttribute(name, path, value, position, options);
    });
}

Status DKCloudVFS::removeExtendedAttribute(const std::string& name, const std::string& path)
{
    StorageCallDeadline call;  // the kernel waits for this call: its requests share one time-out
    return unlessOffline("removeExtendedAttribute", path, [&] {
        return m_forwarded->removeExtendedAttribute(name, path);
    });
}

