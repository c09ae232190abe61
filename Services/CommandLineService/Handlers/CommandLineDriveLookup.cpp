#include "Services/CommandLineService/Handlers/CommandLineDriveLookup.h"

namespace CommandLineDriveLookup {

std::expected<Drive, std::string> connectedDrive(CommandLineDriveOperations& drives, const std::string& label)
{
    auto drive = drives.driveForLabel(label);
    if (!drive)
        return std::unexpected(std::string(kNoSuchDrive));
    if (!drive->mountStatus)
        return std::unexpected(std::string(kNotConnected));
    return std::move(*drive);
}

std::expected<std::optional<Drive>, std::string> connectedDriveIfNamed(CommandLineDriveOperations& drives,
                                                                       const std::optional<std::string>& label)
{
    if (!label)
        return std::optional<Drive>();
    auto drive = connectedDrive(drives, *label);
    if (!drive)
        return std::unexpected(std::move(drive.error()));
    return std::optional<Drive>(std::move(*drive));
}

std::expected<Drive, std::string> configuredDrive(CommandLineDriveOperations& drives, const std::string& label,
                                                  const char* noDriveRefusal, const char* pendingRefusal)
{
    if (auto drive = drives.driveForLabel(label))
        return std::move(*drive);
    return std::unexpected(std::string(drives.pendingDriveForLabel(label) ? pendingRefusal : noDriveRefusal));
}

std::expected<DriveOrPending, std::string> driveOrPending(CommandLineDriveOperations& drives, const std::string& label,
                                                          const char* noDriveRefusal)
{
    DriveOrPending target;
    target.drive = drives.driveForLabel(label);
    if (!target.drive)
        target.pending = drives.pendingDriveForLabel(label);
    if (!target.drive && !target.pending)
        return std::unexpected(std::string(noDriveRefusal));
    return target;
}

std::optional<Deferral> deferral(const DriveOrPending& target, const OVConnectionMonitorProtocol* monitor)
{
    if (!target.drive)
        return Deferral{target.pending->driveId, "Command queued to run when user signs in"};
    if (!target.drive->mountStatus)
        return Deferral{target.drive->driveID(), "Command queued to run when drive is connected"};
    if (!monitor || !monitor->hasInternetConnection())
        return Deferral{target.drive->driveID(), "Command queued to run when user goes online"};
    return std::nullopt;
}

}  // namespace CommandLineDriveLookup
