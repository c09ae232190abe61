// The "orvanecollab" scheme: add-on commands of the service's web pages and office add-ins. The URL's
// path is the base64 form of the JSON command. The command is accepted only when its page is an https
// address on the service's domain and its local path is absolute without "." or ".." components; it is
// then performed for the first configured drive whose mount point holds the path, after that drive was
// connected (with the user's consent) when it was not mounted.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/URLEvents/AddonCommand.h"
#include "App/URLEvents/DKAddonCommandsForwarder.h"
#include "App/URLEvents/OVDriveConnector.h"
#include "App/URLEvents/URLSchemeHandler.h"
#include "Components/SupportLogs/Token/OVDrivesProvider.h"

// Owner: the URL events listener. Main queue (the connection completion runs where the connector calls
// it and only calls the forwarder, which is thread-safe).
class AddonURLSchemeHandler final : public URLSchemeHandler {
public:
    struct Collaborators {
        std::shared_ptr<DKAddonCommandsForwarder> forwarder;
        std::shared_ptr<OVDrivesProvider> drivesProvider;
        std::shared_ptr<OVDriveConnector> driveConnector;
        std::shared_ptr<AddonDriveConnectionConfirming> connectionConfirmation;
        // The service's second-level domain ("orvane.com"): command pages must be on it or under it.
        std::string serviceDomain;
    };

    explicit AddonURLSchemeHandler(Collaborators collaborators);

    Status handle(const URLComponents& url) override;

    // The host of an https address, lower-cased; none when the text is not an absolute https address
    // with a plain host name (no user part, an optional numeric port).
    static std::optional<std::string> httpsHost(const std::string& url);
    // Whether the host's last two labels are exactly the domain.
    static bool isHostInDomain(const std::string& host, const std::string& domain);
    // The named components of an absolute path without "." or ".."; none otherwise.
    static std::optional<std::vector<std::string>> checkedComponents(const std::string& path);
    // The path below the mount point ("" for the mount point itself), comparing components without regard
    // to case; none when the path is not on it. A mount point with no named component holds nothing.
    static std::optional<std::string> relativePath(const std::string& path, const std::string& mountPoint);

private:
    static void perform(const std::shared_ptr<DKAddonCommandsForwarder>& forwarder, const AddonCommand& command,
                        const Drive& drive, const std::string& relative);

    // Set once in the constructor.
    const Collaborators m_collaborators;
};
