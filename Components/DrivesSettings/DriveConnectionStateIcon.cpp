/*
 * Maps the status through a switch without a default, so a value outside the enumerators reaches
 * the assertion and then the fallback icon.
 */
#include "Components/DrivesSettings/DriveConnectionStateIcon.h"

#include <cassert>

std::string driveConnectionStateIcon(DriveStatus status)
{
    switch (status) {
    case DriveStatus::disconnected:
        return "drive_disconnected_ic";
    case DriveStatus::connected:
        return "drive_connected_ic";
    case DriveStatus::hybridConnected:
    case DriveStatus::hybridOffline:
        return "drive_vortiq_connected_ic";
    }
    assert(false && "not a drive status");
    return "drive_disconnected_ic";
}
