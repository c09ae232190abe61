// The mounted drives as the application hands them to the extension: drive id -> the drive's JSON form.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"

inline nlohmann::json finderTestDrives(const std::string& id, const std::string& name, const std::string& mountPoint,
                                       const std::string& cloudStartPath)
{
    auto drive = Drive::make(name, id, mountPoint, "", "ann", "acme.orvane.test", "acme.orvane.test", "dev",
                             cloudStartPath, 7);
    drive->mountStatus = true;
    return nlohmann::json{{id, drive->encode().value_or(nlohmann::json())}};
}
