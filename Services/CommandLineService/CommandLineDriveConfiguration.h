// What the configure-drive handler needs besides the drive lookups and connections: the drive
// configurer's label check, the cloud check of a new start path, and the save of a drive under its new
// label and start path.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

enum class CommandLineLabelValidation { valid, exists, invalidLength, invalidStructure };

// Interface. Implementations are thread-safe.
class CommandLineDriveConfiguration {
public:
    // Called once, on the collaborator's queue (or before save returns); none on success.
    using Completion = std::function<void(const std::optional<Error>& error)>;

    virtual ~CommandLineDriveConfiguration() = default;

    // The label's structure and length, then whether another drive or a pending drive has it (case
    // ignored, the drive itself excluded).
    virtual CommandLineLabelValidation validate(const Drive& drive, const std::string& label) = 0;
    // The user's cloud path resolved for the drive (user-name placeholder, one trailing "/" removed) and
    // checked in the cloud: the folder's path as the cloud writes it, or none when it is not an existing
    // folder. An error when the cloud cannot be asked.
    virtual Expected<std::optional<std::string>> cloudDirectoryPath(const Drive& drive, const std::string& path) = 0;
    // Saves the drive (same identifier and token) with the label, its mount point and offline folder, and
    // the cloud start path. Fails when the drive's token cannot be read or the save fails.
    virtual void save(const Drive& drive, const std::string& label, const std::string& cloudStartPath,
                      Completion completion) = 0;
};
