#include "Components/DrivesSettings/DriveCellViewModel.h"

#include "Components/DrivesSettings/DriveConnectionStateIcon.h"

DriveCellViewModel::DriveCellViewModel(const DrivesListItem& drive)
    : name(drive.name()),
      domain(drive.domain()),
      // The status of the mount state the list was loaded with; a pending drive answers 0.
      status(static_cast<DriveStatus>(drive.status())),
      image(driveConnectionStateIcon(status))
{
}
