// The partner add-on commands "addon_identification" and "addon_start_collaboration": the item at the
// notification's "path" (from the metadata storage, else from its parent's listing) is sent, with the
// drive's user id and domain, to the add-on's server at the notification's "url". The answer is only
// logged. The address is used only when it is https on an allowed host (plain http only on this
// machine); its base is the scheme, the host and the port parsed from it, and its path is the endpoint.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/Logger.h"
#include "Common/Models/FileSystemItem.h"
#include "Common/UserInfo/OVProxyProvider.h"

class DKListingDataProvider;
class MetadataStorage;

// Thread-safe: keeps nothing between notifications; runs on the caller's queue (the IPC client's callbacks
// queue) and the request's answer is logged on the networking's queue.
class DKAddonCommandsNotificationHandler {
public:
    static constexpr const char* kIdentification = "addon_identification";
    static constexpr const char* kStartCollaboration = "addon_start_collaboration";

    // What a command needs of the drive, read when it arrives.
    struct Drive {
        std::string driveUUID;
        std::string userId;    // the drive's user id as text
        std::string domain;    // the drive's domain
        std::string deviceId;
    };
    struct Collaborators {
        std::function<std::optional<Drive>()> drive;  // none: no drive yet
        // The drive's metadata storage and listing provider; null while they do not exist. They outlive
        // the handler's call.
        std::function<MetadataStorage*()> metadataDb;
        std::function<DKListingDataProvider*()> listingDataProvider;
        std::shared_ptr<OVProxyProvider> proxyProvider;  // null: the current user info
        std::shared_ptr<Logger> logger;                   // the networking log; null: the shared logger
        // Add-on hosts: each domain itself or a host below it (letter case ignored).
        std::vector<std::string> allowedDomains;
        // Called with the outcome of each request sent (tests); optional.
        std::function<void(bool success)> requestFinished;
    };

    // Where a command's request goes.
    struct AddonAddress {
        std::string baseURL;   // scheme://host[:port]
        std::string endpoint;  // the URL's path
        bool operator==(const AddonAddress&) const = default;
    };

    explicit DKAddonCommandsNotificationHandler(Collaborators collaborators);

    // One of the two commands; anything else, or another drive's, is ignored.
    void handleNotification(const std::string& name, const nlohmann::json& params);

    // The address of an add-on URL: https on a host that is one of the allowed domains or below one, or
    // http or https on a loopback address (127.0.0.0/8, ::1, localhost); none for any other URL, a URL
    // with user information or without a host.
    static std::optional<AddonAddress> addonAddress(const std::string& url, const std::vector<std::string>& allowedDomains);
    // The item at the path: the storage's, else the one its parent's listing holds.
    static std::optional<FileSystemItem> itemAtPath(const std::string& path, MetadataStorage* metadataDb,
                                                    DKListingDataProvider* listingDataProvider);

private:
    // Set once in the constructor.
    const Collaborators m_collaborators;
};
