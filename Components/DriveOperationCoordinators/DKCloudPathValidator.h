// Asks the service whether a cloud path exists and is of the kind asked for (file or folder), and answers
// the path as the service spells it. Used to check a new drive's start path before the drive is saved.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Error.h"

// Thread-safe: no mutable state. The completion runs once, on the thread on which the backend answers.
class DKCloudPathValidator {
public:
    static constexpr const char* kErrorDomain = "DKCloudSubscriptionValidator";
    using Completion = std::function<void(std::optional<std::string> path, std::optional<Error> error)>;
    // A backend for a drive that is not stored yet, authorized with the given token.
    using BackendMaker = std::function<std::shared_ptr<OVBackendService>(const Drive& drive, const Token& token)>;
    // The backend of a stored drive.
    using DriveBackend = std::function<std::shared_ptr<OVBackendService>(const Drive& drive)>;

    DKCloudPathValidator(BackendMaker backendForDriveWithToken, DriveBackend backendForDrive = nullptr);
    virtual ~DKCloudPathValidator() = default;

    virtual void validateCloudPath(const std::string& path, const Drive& drive, const Token& token, ItemType itemType,
                                   Completion completion) const;
    // Asks for a folder through the drive's own backend.
    virtual void validateCloudPath(const std::string& path, const Drive& drive, Completion completion) const;
    // The common core: one metadata request.
    static void validateCloudPath(const std::string& path, const std::shared_ptr<OVBackendService>& backend,
                                  ItemType itemType, Completion completion);

private:
    // Set once in the constructor.
    const BackendMaker m_backendForDriveWithToken;
    const DriveBackend m_backendForDrive;
};
