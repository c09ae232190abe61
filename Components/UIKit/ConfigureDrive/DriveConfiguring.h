// What the configure-drive form needs of the drive configurer, for one drive: the label check, the
// cloud start path check and the save. The application adapts DKDriveConfigurer to it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"

class DriveConfiguring {
public:
    virtual ~DriveConfiguring() = default;
    // 0 valid, 1 label in use, 2 too long, 3 invalid characters. Fast; any thread.
    virtual int validateLabel(const std::string& label) const = 0;
    // The path as the service spells it; none when it names no folder of the drive. Blocks on the
    // network: never called on the main queue.
    virtual std::optional<std::string> validateCloudStartPath(const std::string& cloudStartPath) const = 0;
    // Saves the drive under the label and start path; the completion (any queue) gets the real outcome.
    virtual void save(const std::string& label, const std::string& cloudStartPath, std::function<void(Status)> completion) = 0;
};
