// How a command-line command finds the drive its "driveName" names, and what it answers when there is none
// it can work on: each lookup gives the drive or the refusal text the command replies with. The lookups
// compare labels without regard to case (as the drives side does).
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/CommandLineService/CommandLineDriveOperations.h"

namespace CommandLineDriveLookup {

inline constexpr const char* kNoSuchDrive = "No such drive exists";
inline constexpr const char* kNotConnected = "Drive is not connected.";

// A configured drive or, when none has the label, a pending one (exactly one of the two is set).
struct DriveOrPending {
    std::optional<Drive> drive;
    std::optional<CommandLinePendingDrive> pending;
};

// Where a folder command that may wait is stored instead of run: the drive it waits for and the reply.
struct Deferral {
    std::string driveId;
    const char* reply;
};

// A mounted drive: "No such drive exists", "Drive is not connected.".
std::expected<Drive, std::string> connectedDrive(CommandLineDriveOperations& drives, const std::string& label);

// The mounted drive `label` names, or none when no label is given (the call is about every drive); the
// refusals of connectedDrive.
std::expected<std::optional<Drive>, std::string> connectedDriveIfNamed(CommandLineDriveOperations& drives,
                                                                       const std::optional<std::string>& label);

// A configured drive, mounted or not: `pendingRefusal` when only a pending drive has the label, else
// `noDriveRefusal`.
std::expected<Drive, std::string> configuredDrive(CommandLineDriveOperations& drives, const std::string& label,
                                                  const char* noDriveRefusal, const char* pendingRefusal);

// A configured or a pending drive: `noDriveRefusal` when neither has the label.
std::expected<DriveOrPending, std::string> driveOrPending(CommandLineDriveOperations& drives, const std::string& label,
                                                          const char* noDriveRefusal = kNoSuchDrive);

// Whether a folder command for the target waits: until the user signs in (a pending drive), until the
// drive is connected, or until the user goes online (no monitor or no internet connection). None when it
// can run now.
std::optional<Deferral> deferral(const DriveOrPending& target, const OVConnectionMonitorProtocol* monitor);

}  // namespace CommandLineDriveLookup
