// The icon of a drive's connection state, by image name (":/images/<name>.svg" in the windows): the drive
// rows of the search location list show it beside the drive's name.
#pragma once

#include <string>

#include "Common/Models/Drive.h"

// "drive_disconnected_ic", "drive_connected_ic", or "drive_vortiq_connected_ic" for both appliance states
// (an offline appliance host shows the same icon as a reachable one). A value outside the four states is a
// programming error: it asserts in debug builds and gives the disconnected icon otherwise.
std::string driveConnectionStateIcon(DriveStatus status);

// The image beside a folder inside a drive (the search location's).
inline constexpr const char* kFolderLocationIcon = "search_folder_ic";
