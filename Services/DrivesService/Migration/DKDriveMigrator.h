// Moves the drives of an older installation into the drive store. At every start it reads the legacy
// drive list and each drive's legacy settings, builds a drive and its token from them, carries the
// reconnect choice over, moves the drive's old log folders to their current names, saves the drive
// through the drives service (which seals the token), asks the service for missing account identifiers,
// and finally deletes the legacy records. A drive whose save failed (or that could not be built) keeps
// its legacy records for a later start; nothing that was read is lost.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class DKDrivesService;
class DKDrivesStorage;
class DKFileManagerProtocol;
class DKWorkgroupUpdater;
class DriveReconnectPreferences;
class OVMountPoint;
class OrvaneDriveSettingsStorage;
class OrvaneDriveWorkingDirectory;

// Owner: whoever starts the migration (std::shared_ptr; the steps keep it alive until the completion).
// Threads: migrate and transferData run their loop on the caller's thread; the save answers arrive on
// the drives service's callbacks queue; the incomplete-drive update, the clean-up and the completion run
// on the migration queue. m_mutex guards the outcome records the save answers write.
class DKDriveMigrator : public std::enable_shared_from_this<DKDriveMigrator> {
public:
    static constexpr const char* kMigrationQueueLabel = "com.orvane-connect.migration_queue";
    static constexpr const char* kErrorDomain = "com.orvane.drive.migration";
    static constexpr const char* kMountedRemount = "Mounted";
    static constexpr const char* kDiagnosticLogsFolder = "diagnostic";
    static constexpr const char* kFileSystemLogsFolder = "OrvaneFS";

    using Completion = std::function<void()>;
    using DrivesCompletion = std::function<void(std::vector<std::shared_ptr<Drive>> incompleteDrives)>;

    struct Collaborators {
        std::shared_ptr<DKDrivesStorage> legacyStorage;
        std::shared_ptr<OrvaneDriveSettingsStorage> legacySettingsStorage;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<const DKWorkgroupUpdater> workgroupUpdater;  // none: incomplete drives are left as saved
        std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectoryManager;
        std::string orvaneDomain;  // the service's base domain, the default host
        std::shared_ptr<const OVMountPoint> mountPoint;
        std::shared_ptr<DKFileManagerProtocol> fileManager;
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences;
        DispatchQueuePtr migrationQueue;  // none: a new serial kMigrationQueueLabel
    };

    static std::shared_ptr<DKDriveMigrator> create(Collaborators collaborators);

    // The whole migration; the completion (may be empty) runs on the migration queue once the saves, the
    // identifier updates and the clean-up are done. Returns once every save has started.
    void migrate(Completion completion);
    // Transfers the loaded legacy list; the completion gets the drives saved without user or workgroup id.
    void transferData(DrivesCompletion completion);
    // Asks the workgroup updater to complete each drive, all at once; the completion runs on the migration
    // queue when every one has answered.
    void updateIncompleteDrives(std::vector<std::shared_ptr<Drive>> drives, Completion completion);
    // Deletes the legacy settings of every entry and then the legacy list, except the records of entries
    // whose drive could not be saved: those stay, and the list is rewritten with just them.
    void cleanup();

    // The drive of a settings object; an error when its name or UUID cannot name a folder.
    Expected<std::shared_ptr<Drive>> driveWithSettings(const nlohmann::json& settings) const;
    std::shared_ptr<Token> tokenWithSettings(const nlohmann::json& settings) const;
    // Moves "<logs>/diagnostic/<user>@<domain>" and "<logs>/OrvaneFS/<user>@<domain>" to the drive id.
    void migrateLogsFor(const Drive& drive) const;

private:
    explicit DKDriveMigrator(Collaborators collaborators);
    // "domain_url" completed with "hostName" (else the base domain).
    std::optional<std::string> domainURL(const nlohmann::json& settings) const;
    void markKept(std::size_t entryIndex);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    // The indexes of legacy entries whose records must stay.
    Mutex m_mutex;
    std::set<std::size_t> m_keptEntries GUARDED_BY(m_mutex);
};
