/*
 * Builds one array from two sources, the configured drives and the pending ones, and sorts it by
 * name, so both kinds are mixed in the reply. The two static builders give them the same five base
 * keys, so a caller can read them alike and the sort can compare "driveName" on any element.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListDrivesHandler.h"

#include <algorithm>

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

DKCommandLineServiceListDrivesHandler::DKCommandLineServiceListDrivesHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives)
    : CommandLineCallHandler({OVCliCommand::listDrives}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives))
{
}

// "cloudStartPath" and "host" appear only when the drive has them, so their absence is the sign
// that they are not set.
nlohmann::json DKCommandLineServiceListDrivesHandler::driveObject(const Drive& drive)
{
    nlohmann::json object{{"driveId", drive.driveUUID},
                          {"driveName", drive.driveName},
                          {"domain", drive.domainURLString},
                          {"username", drive.username},
                          {"status", toString(drive.status())}};
    if (!drive.cloudStartPath.empty())
        object["cloudStartPath"] = drive.cloudStartPath;
    if (drive.connectedHost)
        object["host"] = {{"name", drive.connectedHost->name}, {"url", drive.connectedHost->url}};
    return object;
}

// The status is always disconnected, and the optional keys of driveObject are never present.
nlohmann::json DKCommandLineServiceListDrivesHandler::pendingDriveObject(const CommandLinePendingDrive& drive)
{
    return {{"driveId", drive.driveId},
            {"driveName", drive.driveName},
            {"domain", drive.domain},
            {"username", drive.username},
            {"status", toString(DriveStatus::disconnected)}};
}

nlohmann::json DKCommandLineServiceListDrivesHandler::answer(const std::string&, const nlohmann::json&)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    // A failure here ends the call: the pending drives are not listed on their own.
    auto drives = m_drives->drives();
    if (!drives)
        return errorReply(drives.error().message);
    auto payload = nlohmann::json::array();
    for (const auto& drive : *drives)
        payload.push_back(driveObject(drive));
    for (const auto& pending : m_drives->pendingDrives())
        payload.push_back(pendingDriveObject(pending));
    // Names are compared byte by byte, so capitals come first: "Zeta" precedes "alpha". Entries
    // with equal names keep the order in which they were added, configured before pending, which
    // std::sort would not guarantee.
    std::stable_sort(payload.begin(), payload.end(), [](const nlohmann::json& left, const nlohmann::json& right) {
        return left["driveName"].get<std::string>() < right["driveName"].get<std::string>();
    });
    return payloadReply(std::move(payload));
}
