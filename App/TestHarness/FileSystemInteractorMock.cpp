/*
 * Answers the file checks with one flag read from the scenario at construction, and turns a
 * request to open or show a file or folder into a local path handed to the open-file manager on a
 * queue. openFile does this work; showInFileManager and showInFinder go through it, while
 * openDrive only writes a log line.
 */
#include "App/TestHarness/FileSystemInteractorMock.h"

#include "Common/Logger/Logger.h"
#include "Common/Models/Drive.h"
#include "Components/OpenFileManager/FileSystemInteractor.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Components/UIKit/TestHarness/Scenario.h"

FileSystemInteractorMock::FileSystemInteractorMock(const Scenario& scenario, std::shared_ptr<OpenFileManager> openFileManager,
                                                   DispatchQueuePtr mainQueue)
    : m_filesExist(scenario.collaborationScenario()->enabled),
      m_openFileManager(std::move(openFileManager)),
      m_mainQueue(mainQueue ? std::move(mainQueue) : DispatchQueue::main())
{
}

bool FileSystemInteractorMock::fileExists(const std::string&, const Drive&) { return m_filesExist; }

bool FileSystemInteractorMock::openFile(const std::string& path, const Drive& drive)
{
    // The manager takes local paths and finds the drive by its mount point, as for a double-clicked file.
    auto local = FileSystemInteractor::localPath(path, drive);
    if (!local) {
        Logger::sharedLogger()->error("Test harness: a recent file outside its drive", {{"path", path}, {"drive", drive.driveName}});
        return false;
    }
    // The block copies the manager pointer and the path string, so it needs neither this object
    // nor the caller's arguments when it runs later; with a null manager it does nothing.
    m_mainQueue->async([manager = m_openFileManager, local = local->string()] {
        if (manager)
            manager->handle(local);
    });
    return true;
}

bool FileSystemInteractorMock::showInFileManager(const std::string& path, const Drive& drive) { return openFile(path, drive); }

void FileSystemInteractorMock::openDrive(const Drive& drive, DriveFolderOpening::Completion)
{
    Logger::sharedLogger()->info("Test harness: open drive", {{"drive", drive.driveName}});
}

void FileSystemInteractorMock::showInFinder(const std::string& cloudPath, const Drive& drive, DriveFolderOpening::Completion)
{
    openFile(cloudPath, drive);
}
