// Reconfigures a stored drive: validates a proposed label and cloud start path, saves the drive under the
// same UUID and token with its new mount point and offline folder, and reconnects a drive that was
// connected when its configuration began, once the save has really completed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "Common/Models/Drive.h"
#include "Components/DriveOperationCoordinators/DKDriveLabelValidator.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class DKDrivesService;
class DKDriveConnector;
class DKCloudPathValidator;
class OVMountPoint;

enum class DKDriveConfigurationValidationResult : int { valid = 0, exists = 1, invalidLength = 2, invalidStructure = 3 };

// Owner: the form or the command-line service (each its own). Thread-safe: m_mutex guards the marks and
// is never held while calling out. validateCloudStartPath blocks its caller: never call it on the cloud
// API client's queue.
class DKDriveConfigurer : public std::enable_shared_from_this<DKDriveConfigurer> {
public:
    using OfflinePathProvider = std::function<std::optional<std::string>(const std::string& label, const std::string& driveUUID)>;
    // The save's real outcome; the form says "saved" only on success.
    using SaveCompletion = std::function<void(Status)>;
    static constexpr auto kCloudPathWait = std::chrono::seconds(90);  // the request's own limit is 60 s

    struct Collaborators {
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKCloudPathValidator> cloudPathValidator;
        OfflinePathProvider offlinePath;
        std::shared_ptr<OVMountPoint> mountPoint;
    };

    static std::shared_ptr<DKDriveConfigurer> create(Collaborators collaborators);

    void beginConfigurationWithDrive(const Drive& drive, bool previouslyConnected);
    DKDriveConfigurationValidationResult validateWithDrive(const Drive& drive, const std::string& label) const;
    // The path as the service spells it; none when it is not an existing folder of the drive.
    std::optional<std::string> validateCloudStartPath(const Drive& drive, const std::string& cloudStartPath) const;
    void saveConfigurationWithDrive(const std::shared_ptr<Drive>& drive, const std::string& label,
                                    const std::string& cloudStartPath, SaveCompletion completion);
    void cancelConfigurationWithDrive(const std::shared_ptr<Drive>& drive);
    void mountDrive(const std::shared_ptr<Drive>& drive);

private:
    explicit DKDriveConfigurer(Collaborators collaborators);
    bool takeMark(const std::string& driveID);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const DKDriveLabelValidator m_validator;
    mutable Mutex m_mutex;
    std::set<std::string> m_previouslyConnectedDrives GUARDED_BY(m_mutex);
};
