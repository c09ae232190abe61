// What the command-line handlers need from the drives side (drives service, drive connector, drive
// remover, login sessions): find a drive or a pending drive by label, list them, connect, disconnect and
// remove, sign in to add a drive, and add a pending drive. The application implements it over its drives
// service; until that is wired the handlers answer "Drives are not available".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Value type: a drive that still waits for its first login.
struct CommandLinePendingDrive {
    std::string driveId;
    std::string driveName;
    std::string domain;    // the domain entered for it, or "Pending..."
    std::string username;  // the same text as domain when none was entered
};

// Value type: what "cli_add_pending_drive" hands to the drives service. The password is carried for
// completeness and never kept by the drives service.
struct DKCommandLineDriveConfiguration {
    std::optional<std::string> driveLabel;
    std::optional<std::string> username;
    std::optional<std::string> domainUrl;
    std::optional<std::string> cloudStartPath;
    std::optional<std::string> password;
    bool forceSSO = false;

    bool isAuthTypeSSO() const { return forceSSO; }
};

class CommandLineDriveOperations {
public:
    // Called once, on the collaborator's own queue; none on success.
    using Completion = std::function<void(const std::optional<Error>& error)>;
    // The outcome of a command-line sign-in: {"driveId", "mountPoint"} and no error, or an empty object
    // and the error. Called once, on any queue.
    using LoginResponder = std::function<void(nlohmann::json result, std::optional<Error> error)>;
    static constexpr const char* kErrorDomain = "com.orvane.commandLine.drives";
    static constexpr const char* kAddingUnavailable = "Adding drives is not available";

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

    // Adding drives. The defaults refuse, for a build whose sign-in is not wired.
    // Signs in with the values as given and, on success, creates, stores and connects the drive. The
    // responder may run before this returns (another login is running). The password is never logged.
    virtual void startCommandLineLoginSession(const std::string& /*driveLabel*/, const std::string& /*username*/,
                                              const std::string& /*domain*/, const std::string& /*password*/,
                                              const std::optional<std::string>& /*cloudStartPath*/, LoginResponder responder)
    {
        responder(nlohmann::json::object(), Error::make(kErrorDomain, -1, kAddingUnavailable));
    }
    // Stores a new pending drive with a new identifier under the label; false when the label is missing or
    // already used (by a drive or a pending drive, in any letter case), or when single sign-on is asked
    // without a domain.
    virtual bool addPendingDrive(const DKCommandLineDriveConfiguration& /*configuration*/, const std::string& /*label*/)
    {
        return false;
    }
    // Opens the pending drive's login in the windows (nothing happens while no windows exist).
    virtual void startPendingDriveLoginSession(const std::string& /*pendingDriveId*/) {}
};
