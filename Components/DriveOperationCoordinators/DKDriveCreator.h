// Turns a completed login into a drive: builds the drive and its token from the login context, checks
// the chosen cloud start path, saves both through the drives service and connects the drive. Also
// completes pending drives, with every other pending drive the same login satisfies, and tells the login
// layer whether a login needs to authenticate at all.
//
// This header stays free of the drives-service header so the login layer's adapter (LoginDriveCreator)
// can include it next to the login layer's own declarations.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Components/Authentication/Model/LoginContext.h"

class DKDrivesService;
class DKDriveConnector;
class DKDriveLabelProvider;
class DKCloudPathValidator;
class OVMountPoint;
class DispatchQueue;

// Owner: the application (std::shared_ptr, one for the life of the process). Thread-safe: no mutable
// state. Completions run once, on the connector's or the drives service's callback queue, except the one
// of a pending drive with companions, which runs on the completion queue.
class DKDriveCreator : public std::enable_shared_from_this<DKDriveCreator> {
public:
    // Success (saved and connected) and the mount point of the drive concerned (may be empty).
    using Completion = std::function<void(bool success, std::optional<std::string> mountPoint)>;
    // The offline folder of a drive: given the label entered at login and the drive's UUID.
    using OfflinePathProvider = std::function<std::optional<std::string>(const std::string& driveLabel, const std::string& driveUUID)>;

    struct Collaborators {
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> driveConnector;
        OfflinePathProvider offlinePath;
        std::shared_ptr<DKDriveLabelProvider> driveLabelProvider;
        std::shared_ptr<DKCloudPathValidator> cloudPathValidator;  // may be null: start paths are dropped
        std::shared_ptr<OVMountPoint> mountPoint;
        std::shared_ptr<DispatchQueue> completionQueue;  // the main queue in the application
    };

    static std::shared_ptr<DKDriveCreator> create(Collaborators collaborators);

    void addDriveWithLoginContext(const LoginContextPtr& context, Completion completion);
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, Completion completion);
    // True when no stored drive already belongs to this user at this domain.
    bool shouldAuthenticateWithLoginContext(const LoginContext& context) const;

    // The steps, each callable on its own.
    // None when no valid label can be made (no usable preferred label and no subdomain).
    std::shared_ptr<Drive> driveWithLoginContext(const LoginContext& context) const;
    std::optional<Token> tokenWithLoginContext(const LoginContext& context, const Drive& drive) const;
    std::shared_ptr<Drive> existingDriveWithLoginContext(const LoginContext& context) const;
    std::optional<std::string> labelFromSubdomain(const std::optional<std::string>& subdomain,
                                                  const std::optional<std::string>& preferredLabel) const;
    void validateCloudStartPathIfNeeded(const std::shared_ptr<Drive>& drive, const Token& token,
                                        std::function<void(std::shared_ptr<Drive>)> completion) const;

private:
    explicit DKDriveCreator(Collaborators collaborators);

    // Set once in the constructor.
    const Collaborators m_collaborators;
};
