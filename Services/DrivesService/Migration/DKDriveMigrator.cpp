// The migration of legacy drives into the drive store.
#include "Services/DrivesService/Migration/DKDriveMigrator.h"

#include <filesystem>
#include <utility>

#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Common/Logger/Logger.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/DriveOperationCoordinators/DKDriveIdentifiersUpdater.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/Migration/DKDrivesStorage.h"
#include "Services/DrivesService/Migration/OVDriveKey.h"
#include "Services/DrivesService/Migration/OrvaneDriveSettingsStorage.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }

// The text under the key, or none when it is missing or not text.
std::optional<std::string> optionalText(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::string text(const nlohmann::json& object, const char* key) { return optionalText(object, key).value_or(""); }

// A user id is a positive number; anything else (0 included) is no user id.
std::optional<std::uint64_t> userIdOf(const nlohmann::json& settings)
{
    auto found = settings.find("userId");
    if (found == settings.end())
        return std::nullopt;
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > 0)
        return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() > 0)
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    return std::nullopt;
}

bool isIncomplete(const Token& token) { return !token.userId || token.workgroupID.empty(); }
}  // namespace

std::shared_ptr<DKDriveMigrator> DKDriveMigrator::create(Collaborators collaborators)
{
    if (!collaborators.migrationQueue)
        collaborators.migrationQueue = DispatchQueue::createSerial(kMigrationQueueLabel);
    return std::shared_ptr<DKDriveMigrator>(new DKDriveMigrator(std::move(collaborators)));
}

DKDriveMigrator::DKDriveMigrator(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void DKDriveMigrator::migrate(Completion completion)
{
    m_collaborators.legacyStorage->loadDrivesSettings();
    auto self = shared_from_this();
    transferData([self, completion = std::move(completion)](std::vector<std::shared_ptr<Drive>> incompleteDrives) {
        self->updateIncompleteDrives(std::move(incompleteDrives), [self, completion] {
            self->cleanup();
            if (completion)
                completion();
        });
    });
}

void DKDriveMigrator::transferData(DrivesCompletion completion)
{
    struct Transfer {
        Mutex mutex;
        std::vector<std::shared_ptr<Drive>> incompleteDrives GUARDED_BY(mutex);
    };
    auto transfer = std::make_shared<Transfer>();
    auto group = DispatchGroup::create();
    auto self = shared_from_this();
    auto entries = m_collaborators.legacyStorage->drivesSettings();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        auto loaded = m_collaborators.legacySettingsStorage->loadSettingsForDrive(entry);
        if (!loaded) {
            logger()->error("Failure migrating drive - error loading old settings", {{"error", loaded.error().message}});
            continue;
        }
        auto settings = std::move(*loaded);
        auto description = text(entry, "description");
        auto driveName = text(settings, "drivename");
        if (description != driveName) {
            logger()->error("Failure migrating drive - inconsistent drive labels. Switching to default.",
                            {{"driveLabel", description}, {"driveName", driveName}});
        }
        if (!optionalText(settings, "driveUUID"))
            settings["driveUUID"] = makeUUIDString();

        auto drive = driveWithSettings(settings);
        if (!drive) {
            logger()->error("Failure migrating drive", {{"drive", driveName}, {"error", drive.error().message}});
            markKept(index);
            continue;
        }
        if (m_collaborators.userDrivesPreferences) {
            m_collaborators.userDrivesPreferences->setShouldReconnect(text(entry, "remount") == kMountedRemount,
                                                                      **drive);
        }
        auto token = tokenWithSettings(settings);
        if (m_collaborators.drivesService->loadedDrive((*drive)->driveID())) {
            logger()->info("Drive already migrated - skipping", {{"drive", (*drive)->driveName}});
            continue;
        }
        migrateLogsFor(**drive);
        if (isIncomplete(*token)) {
            MutexLock lock(transfer->mutex);
            transfer->incompleteDrives.push_back(*drive);
        }
        group->enter();
        auto name = (*drive)->driveName;
        m_collaborators.drivesService->saveDrive(
            *drive, token,
            [group, name] {
                logger()->debug("Succesfully migrated drive", {{"drive", name}});
                group->leave();
            },
            [self, group, name, index](const Error& error) {
                logger()->error("Failure migrating drive", {{"drive", name}, {"error", error.message}});
                self->markKept(index);
                group->leave();
            });
    }
    group->notify(m_collaborators.migrationQueue, [transfer, completion = std::move(completion)] {
        std::vector<std::shared_ptr<Drive>> incompleteDrives;
        {
            MutexLock lock(transfer->mutex);
            incompleteDrives = transfer->incompleteDrives;
        }
        if (completion)
            completion(std::move(incompleteDrives));
    });
}

void DKDriveMigrator::updateIncompleteDrives(std::vector<std::shared_ptr<Drive>> drives, Completion completion)
{
    auto group = DispatchGroup::create();
    for (const auto& drive : drives) {
        logger()->info("Updating drive data incomplete during migration", {{"drive", drive->driveName}});
        if (!m_collaborators.workgroupUpdater)
            continue;
        group->enter();
        m_collaborators.workgroupUpdater->updateWorkgroupForDrive(drive, [group](bool, std::optional<Error>) { group->leave(); });
    }
    group->notify(m_collaborators.migrationQueue, [completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

void DKDriveMigrator::cleanup()
{
    auto entries = m_collaborators.legacyStorage->drivesSettings();
    std::set<std::size_t> kept;
    {
        MutexLock lock(m_mutex);
        kept = m_keptEntries;
    }
    std::set<std::string> keptKeys;
    std::vector<nlohmann::json> keptEntries;
    for (auto index : kept) {
        if (index >= entries.size())
            continue;
        keptEntries.push_back(entries[index]);
        if (auto key = OrvaneDriveSettingsStorage::settingsKeyForDrive(entries[index]))
            keptKeys.insert(*key);
    }
    for (std::size_t index = 0; index < entries.size(); ++index) {
        auto key = OrvaneDriveSettingsStorage::settingsKeyForDrive(entries[index]);
        if (kept.contains(index) || (key && keptKeys.contains(*key)))
            continue;
        (void)m_collaborators.legacySettingsStorage->removeSettingsForDrive(entries[index]);
    }
    if (keptEntries.empty()) {
        m_collaborators.legacyStorage->removeDrivesSettings();
        return;
    }
    // The drives that could not be moved stay listed for the next start; when even that write fails the
    // whole list stays as it was.
    if (auto saved = m_collaborators.legacyStorage->saveDrivesSettings(keptEntries); !saved) {
        logger()->error("Cannot keep the legacy drives that were not migrated", {{"error", saved.error().message}});
    } else {
        logger()->info("Legacy drives kept for a later migration", {{"count", keptEntries.size()}});
    }
}

std::optional<std::string> DKDriveMigrator::domainURL(const nlohmann::json& settings) const
{
    auto host = optionalText(settings, "hostName").value_or(m_collaborators.orvaneDomain);
    return OVDriveKey(text(settings, "username"), optionalText(settings, "domain_url"), host).userDomainUrl();
}

Expected<std::shared_ptr<Drive>> DKDriveMigrator::driveWithSettings(const nlohmann::json& settings) const
{
    auto driveName = text(settings, "drivename");
    auto driveUUID = text(settings, "driveUUID");
    if (!ApplicationSupportPaths::isPlainComponent(driveUUID))
        return makeUnexpected(Error::make(kErrorDomain, -1, "The drive UUID cannot name a folder"));
    auto mountPoint = m_collaborators.mountPoint->mountPointForLabel(driveName);
    if (!mountPoint)
        return makeUnexpected(mountPoint.error());
    auto offlinePath = m_collaborators.workingDirectoryManager->syncFoldeDirectory(driveName, driveUUID);
    auto username = text(settings, "username");
    auto actualDomain = optionalText(settings, "actualDomain");
    if (!actualDomain)
        actualDomain = optionalText(settings, "domain_url");
    OVDriveKey actualKey(username, actualDomain, m_collaborators.orvaneDomain);
    return Drive::make(driveName, driveUUID, mountPoint->string(), offlinePath.value_or(""), username,
                       domainURL(settings).value_or(""), actualKey.userDomainUrl().value_or(""),
                       text(settings, "deviceId"), "", userIdOf(settings));
}

std::shared_ptr<Token> DKDriveMigrator::tokenWithSettings(const nlohmann::json& settings) const
{
    return std::make_shared<Token>(Token{text(settings, "driveUUID"), text(settings, "access_token"),
                                         domainURL(settings).value_or(""), text(settings, "refresh_token"),
                                         userIdOf(settings), text(settings, "workgroupId")});
}

void DKDriveMigrator::migrateLogsFor(const Drive& drive) const
{
    auto logs = m_collaborators.workingDirectoryManager->logFolderDirectory();
    if (!logs)
        return;
    auto legacyName = drive.username + "@" + drive.domain();
    if (!ApplicationSupportPaths::isPlainComponent(legacyName) || !ApplicationSupportPaths::isPlainComponent(drive.driveID()))
        return;
    for (const char* folder : {kDiagnosticLogsFolder, kFileSystemLogsFolder}) {
        auto legacy = std::filesystem::path(*logs) / folder / legacyName;
        auto current = std::filesystem::path(*logs) / folder / drive.driveID();
        if (!m_collaborators.fileManager->fileExistsAtPath(legacy))
            continue;
        logger()->debug("Migrating logs", {{"legacy", legacy.string()}, {"current", current.string()}});
        if (auto moved = m_collaborators.fileManager->moveItemAtPath(legacy, current); !moved) {
            logger()->error("Failed migrating logs",
                            {{"legacy", legacy.string()}, {"current", current.string()}, {"error", moved.error().message}});
        }
    }
}

void DKDriveMigrator::markKept(std::size_t entryIndex)
{
    MutexLock lock(m_mutex);
    m_keptEntries.insert(entryIndex);
}
