// The legacy drive list's path.
#include "Services/DrivesService/Migration/DKDriveStoragePath.h"

#include <utility>

#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"

DKDriveStoragePath::DKDriveStoragePath(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory)
    : m_workingDirectory(std::move(workingDirectory))
{
}

std::string DKDriveStoragePath::driveStorageFilePath() const
{
    return m_workingDirectory->plistPathWithName(kDrivesListName);
}
