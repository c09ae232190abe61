/*
 * Reacts to two named notifications by sending one item's metadata to a server address taken from
 * the notification. handleNotification() checks the name, the drive, the parameters, the item and
 * the address in that order and returns at the first that fails, so no request is built before all
 * have passed. itemAtPath() supplies the item and addonAddress() decides whether the URL may be
 * used. The request's callbacks hold copies of what they need and do not refer to the handler.
 */
#include "FileSystem/Networking/DKAddonCommandsNotificationHandler.h"

#include <algorithm>

#include "Common/UserInfo/OrvaneUserInfo.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/Network/URLParts.h"

namespace {

std::string lowercased(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// `host` must already be lower case, as only the domains are lowered here. An empty domain list
// matches nothing.
bool isHostInDomains(const std::string& host, const std::vector<std::string>& domains)
{
    // Taken by value, since the loop edits the domain and the configured list must stay as it is.
    for (auto domain : domains) {
        domain = lowercased(domain);
        while (domain.starts_with("."))
            domain.erase(0, 1);
        // An entry made only of dots is empty by now. Compared further, it would match any host
        // that ends in a dot.
        if (domain.empty())
            continue;
        // The added dot keeps the match on a label boundary: for "svc.test", the host
        // "api.svc.test" matches and "mysvc.test" does not.
        if (host == domain || (host.size() > domain.size() && host.ends_with("." + domain)))
            return true;
    }
    return false;
}

}  // namespace

DKAddonCommandsNotificationHandler::DKAddonCommandsNotificationHandler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

std::optional<DKAddonCommandsNotificationHandler::AddonAddress> DKAddonCommandsNotificationHandler::addonAddress(
    const std::string& url, const std::vector<std::string>& allowedDomains)
{
    auto parts = URLParts::parse(url);
    if (!parts || !parts->user.empty() || parts->host.empty())
        return std::nullopt;
    auto host = lowercased(parts->host);
    // The lowered host is stored back, so the base URL is built from the same spelling that is
    // checked below.
    parts->host = host;
    bool loopback = URLParts::isLoopbackHost(host);
    // Plain http is refused for an allowed domain too, and https on a loopback host passes even
    // with an empty domain list. Any other scheme is refused, loopback or not.
    if (parts->scheme == "http") {
        if (!loopback)
            return std::nullopt;
    } else if (parts->scheme != "https" || !(loopback || isHostInDomains(host, allowedDomains))) {
        return std::nullopt;
    }
    AddonAddress address;
    // Host "API.svc.test" with port 8443 and path "/hook" ends in base host "api.svc.test:8443"
    // and endpoint "/hook". Without a port in the URL none is added.
    address.baseURL = parts->scheme + "://" + parts->hostInURL();
    if (parts->port)
        address.baseURL += ":" + std::to_string(*parts->port);
    address.endpoint = parts->path.empty() ? "/" : parts->path;
    return address;
}

std::optional<FileSystemItem> DKAddonCommandsNotificationHandler::itemAtPath(const std::string& path,
                                                                             MetadataStorage* metadataDb,
                                                                             DKListingDataProvider* listingDataProvider)
{
    // A null storage and a storage without the item both fall through to the listing.
    if (metadataDb) {
        if (auto item = metadataDb->itemAtPath(path, MetadataUsageContext::fetchingAttributes))
            return *item;
    }
    if (!listingDataProvider)
        return std::nullopt;
    // The parent folder's listing, without copying it when it is cached.
    std::optional<Error> error;
    // The error is not passed on: to the caller a failed listing looks the same as a missing item.
    return listingDataProvider->fileSystemItemAtPath(path, error);
}

void DKAddonCommandsNotificationHandler::handleNotification(const std::string& name, const nlohmann::json& params)
{
    if (name != kIdentification && name != kStartCollaboration)
        return;
    // Calling an unset std::function throws, so an unset collaborator is treated as no drive.
    auto drive = m_collaborators.drive ? m_collaborators.drive() : std::nullopt;
    // An empty UUID must stop here: text() gives an empty string for a missing "driveId", and the
    // two would then compare equal.
    if (!drive || drive->driveUUID.empty() || !params.is_object())
        return;
    // A missing key and a value that is not a string both read as empty; converting such a value
    // directly would throw.
    auto text = [&params](const char* key) {
        auto found = params.find(key);
        return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    if (text("driveId") != drive->driveUUID)
        return;
    auto path = text("path");
    // This logger goes to the backend only. The messages of this method use the shared logger.
    auto logger = m_collaborators.logger ? m_collaborators.logger : Logger::sharedLogger();
    auto item = itemAtPath(path, m_collaborators.metadataDb ? m_collaborators.metadataDb() : nullptr,
                           m_collaborators.listingDataProvider ? m_collaborators.listingDataProvider() : nullptr);
    if (!item) {
        Logger::sharedLogger()->debug("Couldn't get metadata for file", {{"driveId", drive->driveUUID}, {"path", path}});
        return;
    }
    auto address = addonAddress(text("url"), m_collaborators.allowedDomains);
    if (!address) {
        Logger::sharedLogger()->error("Add-on address refused: only https on the service's hosts is used",
                                      {{"driveId", drive->driveUUID}, {"path", path}});
        return;
    }
    auto request = std::make_shared<AddonFileMetadataRequest>(address->endpoint, *item, drive->userId, drive->domain);
    std::shared_ptr<OVProxyProvider> proxyProvider = m_collaborators.proxyProvider;
    if (!proxyProvider)
        proxyProvider = OrvaneUserInfo::getCurrentUser();
    auto backend = BackendFactory::addonBackend(address->baseURL, drive->deviceId, proxyProvider, logger);
    // Copied into locals so that the callbacks capture no `this`; the answer may come after the
    // handler is gone.
    auto finished = m_collaborators.requestFinished;
    auto driveId = drive->driveUUID;
    // Both callbacks capture the backend, which keeps it alive while they are held, after the
    // local pointer has gone out of scope.
    backend->metadata(
        request,
        [driveId, path, finished, backend](Bytes, ResponsePtr) {
            Logger::sharedLogger()->debug("Successful response from addon file metadata request",
                                          {{"driveId", driveId}, {"path", path}});
            if (finished)
                finished(true);
        },
        [driveId, path, finished, backend](BackendError error, ResponsePtr) {
            Logger::sharedLogger()->error("Error while getting response from addon file metadata call",
                                          {{"error", error.description()}, {"driveId", driveId}, {"path", path}});
            if (finished)
                finished(false);
        });
}
