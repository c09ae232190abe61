// Drives for the recents tests.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"

// The drive comes back mounted and read-only. Name and mount path derive from uuid, so different
// ids give distinct drives even on one domain; an empty cloudStartPath roots it at the top.
inline std::shared_ptr<const Drive> recentsTestDrive(const std::string& uuid, const std::string& actualDomain,
                                                     const std::string& cloudStartPath = "")
{
    auto drive = Drive::make("Drive " + uuid, uuid, "/tmp/mnt-" + uuid, "", "ann", actualDomain, actualDomain, "device",
                             cloudStartPath, std::nullopt);
    drive->mountStatus = true;
    return drive;
}
