// Where older installations kept their list of drives: "drives.plist" directly in the application-support
// folder.
#pragma once

#include <memory>
#include <string>

class OrvaneDriveWorkingDirectory;

// Immutable; thread-safe.
class DKDriveStoragePath {
public:
    static constexpr const char* kDrivesListName = "drives";

    explicit DKDriveStoragePath(std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory);
    // <application support>/drives.plist (the folder is created when missing).
    std::string driveStorageFilePath() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<const OrvaneDriveWorkingDirectory> m_workingDirectory;
};
