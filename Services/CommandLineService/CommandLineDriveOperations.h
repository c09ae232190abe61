// What the command-line handlers need from the drives side (drives service, drive connector, drive
// remover): find a drive or a pending drive by label, list them, connect, disconnect and remove. The
// application implements it over its drives service; until that is wired the handlers answer
// "Drives are not available".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Value type: a drive that still waits for its first login.
struct CommandLinePendingDrive {
    std::string driveId;
    std::string driveName;
    std::string domain;    // the domain entered for it, or "Pending..."
    std::string username;  // the same text as domain when none was entered
};

class CommandLineDriveOperations {
public:
    // Called once, on the collaborator's own queue; none on success.
    using Completion = std::function<void(const std::optional<Error>& error)>;

    virtual ~CommandLineDriveOperations() = default;

    // Configured drives (copies), in the drives service's order; an error when they cannot be read.
    virtual Expected<std::vector<Drive>> drives() = 0;
    virtual std::vector<CommandLinePendingDrive> pendingDrives() = 0;
    // Lookups compare the label with the drive names without regard to case.
    virtual std::optional<Drive> driveForLabel(const std::string& label) = 0;
    virtual std::optional<CommandLinePendingDrive> pendingDriveForLabel(const std::string& label) = 0;

    // Long operations: the completion runs later on another queue (or at once, before the call returns).
    virtual void connect(const Drive& drive, Completion completion) = 0;
    // forceIfNeeded: yes; shouldReconnect: whether the drive reconnects at the next launch.
    virtual void disconnect(const Drive& drive, bool shouldReconnect, Completion completion) = 0;
    virtual void remove(const Drive& drive, Completion completion) = 0;
    virtual void removePendingDrive(const CommandLinePendingDrive& pendingDrive, Completion completion) = 0;
};
