// What the drive column of the drives page shows of a row: the drive's name over its domain, beside the
// icon of its connection state.
#pragma once

#include <string>

#include "Common/Models/Drive.h"
#include "Components/DrivesSettings/DrivesListItem.h"

// Immutable once made; rebuilt from the row's drive each time the table shows the row.
class DriveCellViewModel {
public:
    // A drive or a pending drive (which is never mounted: its status is the disconnected one).
    explicit DriveCellViewModel(const DrivesListItem& drive);

    const std::string name;
    const std::string domain;
    const DriveStatus status;
    // The name of the connection state's icon (driveConnectionStateIcon of the status).
    const std::string image;
};
