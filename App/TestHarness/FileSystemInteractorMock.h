// The test harness's file system behind the home tab's recent files: every file exists exactly when the
// scenario's co-editing says "enabled", and a file
// to open or to show goes to the test mode's open-file manager as its local path (under the drive's
// mount point), so that a recent Office document runs the co-editing flow; nothing touches the mount or
// the desktop. As the drives and offline-folders pages' folder opener it opens no drive and shows a
// folder the same way; neither completes.
#pragma once

#include <memory>
#include <string>

#include "Components/DrivesSettings/DriveFolderOpening.h"
#include "Components/Recents/RecentsActions.h"
#include "Platform/Dispatch/DispatchQueue.h"

class OpenFileManager;
class Scenario;

// Thread-safe: all methods (the flag is set once; the manager is reached on the main queue only).
class FileSystemInteractorMock final : public RecentsFileSystemInteractor, public DriveFolderOpening {
public:
    // mainQueue: where the manager is called (default: the main queue).
    FileSystemInteractorMock(const Scenario& scenario, std::shared_ptr<OpenFileManager> openFileManager,
                             DispatchQueuePtr mainQueue = nullptr);

    bool fileExists(const std::string& path, const Drive& drive) override;
    // Hands the file to the open-file manager, later on the main queue; true (it was handed over), but
    // false for a path outside the drive's start folder, which has no local path.
    bool openFile(const std::string& path, const Drive& drive) override;
    // The same as openFile: nothing is shown.
    bool showInFileManager(const std::string& path, const Drive& drive) override;

    // DriveFolderOpening: a drive opens nothing; a folder goes to the open-file manager as openFile does.
    // The completions are never called (nothing opened, and the window stays).
    void openDrive(const Drive& drive, DriveFolderOpening::Completion completion) override;
    void showInFinder(const std::string& cloudPath, const Drive& drive, DriveFolderOpening::Completion completion) override;

private:
    // Set once in the constructor.
    const bool m_filesExist;
    const std::shared_ptr<OpenFileManager> m_openFileManager;
    const DispatchQueuePtr m_mainQueue;
};
