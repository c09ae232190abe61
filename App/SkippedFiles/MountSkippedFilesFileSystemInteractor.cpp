#include "App/SkippedFiles/MountSkippedFilesFileSystemInteractor.h"

#include "App/Recents/MountRecentsFileSystemInteractor.h"

bool MountSkippedFilesFileSystemInteractor::openFile(const std::string& path, const std::string& driveId)
{
    auto drive = m_drivesService ? m_drivesService->loadedDrive(driveId) : nullptr;
    return drive && drive->mountStatus && MountRecentsFileSystemInteractor().openFile(path, *drive);
}

bool MountSkippedFilesFileSystemInteractor::showInFinder(const std::string& path, const std::string& driveId)
{
    auto drive = m_drivesService ? m_drivesService->loadedDrive(driveId) : nullptr;
    return drive && drive->mountStatus && MountRecentsFileSystemInteractor().showInFileManager(path, *drive);
}
