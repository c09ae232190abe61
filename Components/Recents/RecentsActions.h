// What the recents row actions need of the rest of the application: the file system through the drive's
// mount (existence checks, opening, revealing), the share request, the browser, alerts, analytics and
// the home flow. The application implements them over its services; tests over recorders.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// Thread-safe: all methods. Each may block (the mount answers from the cloud): callers keep it off the
// main queue. Paths are cloud paths of the drive.
class RecentsFileSystemInteractor {
public:
    virtual ~RecentsFileSystemInteractor() = default;
    virtual bool fileExists(const std::string& path, const Drive& drive) = 0;
    // True when the file was handed to its application.
    virtual bool openFile(const std::string& path, const Drive& drive) = 0;
    // True when the file manager was asked to show the item.
    virtual bool showInFileManager(const std::string& path, const Drive& drive) = 0;
};

// Thread-safe. The completion gets the share dialog's web address, or none (cancelled or failed); on
// any thread.
class RecentsShareRequester {
public:
    virtual ~RecentsShareRequester() = default;
    virtual void share(const std::string& path, const Drive& drive,
                       std::function<void(std::optional<std::string> url)> completion) = 0;
};

// The home flow and the remaining collaborators, as plain functions; each may be empty (nothing done).
struct RecentsFlow {
    std::function<void(const std::string& message)> showErrorAlert;
    std::function<void(const std::string& url)> openURL;  // https addresses only reach it
    std::function<void()> finish;                          // hides tooltips and closes the main window
    std::function<void()> showDrivesList;
    std::function<void()> startConnectingDrive;  // the add-drive button of the no-drives placeholder
    std::function<void()> showSkippedFiles;      // the skipped-files button of the header
    std::function<void(const std::shared_ptr<const Drive>& drive)> connectDrive;
    std::function<std::vector<std::shared_ptr<const Drive>>()> configuredDrives;
    // A selection: action source (3 item, 2 folder, 4 share), the drive's id and the rank.
    std::function<void(int actionSource, const std::string& driveId, int rank)> trackSelection;
};
