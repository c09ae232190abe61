// The list of drives an older installation kept: a keyed archive "drives.plist" in the application-support
// folder whose root is an array with one dictionary per drive ("username", "driveDomain", "description",
// "remount"). Read once by the drive migration and deleted after it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class DKFileManagerProtocol;
class DKKeyedArchivingProtocol;
class OrvaneDriveWorkingDirectory;

// Thread-safe: m_mutex guards the loaded list; the file operations are single calls.
class DKDrivesStorage {
public:
    DKDrivesStorage(std::shared_ptr<DKFileManagerProtocol> fileManager, std::shared_ptr<DKKeyedArchivingProtocol> archiving,
                    std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory = nullptr);

    // Replaces the list with the archive's entries; a missing or unreadable file leaves the list as it was.
    // Entries are JSON objects (an entry that is not a dictionary is kept as it was read).
    void loadDrivesSettings();
    // Deletes "drives.plist"; errors are ignored.
    void removeDrivesSettings();
    // Writes the given entries as the new "drives.plist" (the entries a migration could not move yet).
    Status saveDrivesSettings(const std::vector<nlohmann::json>& entries);

    std::vector<nlohmann::json> drivesSettings() const;
    std::string driveStorageFilePath() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
    const std::shared_ptr<DKKeyedArchivingProtocol> m_archiving;
    const std::shared_ptr<const OrvaneDriveWorkingDirectory> m_workingDirectory;
    mutable Mutex m_mutex;
    std::vector<nlohmann::json> m_drivesSettings GUARDED_BY(m_mutex);
};
