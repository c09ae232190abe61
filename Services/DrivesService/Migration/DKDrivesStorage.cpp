// Reading and deleting the legacy drive list.
#include "Services/DrivesService/Migration/DKDrivesStorage.h"

#include <utility>

#include "Common/DataStorage/DKKeyedArchivingProtocol.h"
#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Common/Logger/Logger.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Services/DrivesService/Migration/DKDriveStoragePath.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}  // namespace

DKDrivesStorage::DKDrivesStorage(std::shared_ptr<DKFileManagerProtocol> fileManager,
                                 std::shared_ptr<DKKeyedArchivingProtocol> archiving,
                                 std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory)
    : m_fileManager(std::move(fileManager)), m_archiving(std::move(archiving)),
      m_workingDirectory(workingDirectory ? std::move(workingDirectory)
                                          : std::make_shared<const OrvaneDriveWorkingDirectory>(m_fileManager))
{
}

std::string DKDrivesStorage::driveStorageFilePath() const
{
    return DKDriveStoragePath(m_workingDirectory).driveStorageFilePath();
}

void DKDrivesStorage::loadDrivesSettings()
{
    auto path = driveStorageFilePath();
    if (!m_fileManager->fileExistsAtPath(path))
        return;
    auto root = m_archiving->unarchiveObjectWithFile(path, KeyedArchiveClasses());
    if (!root) {
        logger()->error("Cannot read the legacy drive list", {{"error", root.error().message}, {"path", path}});
        return;
    }
    const auto* array = root->arrayValue();
    if (!array) {
        logger()->error("The legacy drive list is not a list", {{"path", path}});
        return;
    }
    std::vector<nlohmann::json> entries;
    for (const auto& value : *array) {
        auto json = value.toJson();
        entries.push_back(json ? std::move(*json) : nlohmann::json());
    }
    MutexLock lock(m_mutex);
    m_drivesSettings = std::move(entries);
}

void DKDrivesStorage::removeDrivesSettings()
{
    auto path = driveStorageFilePath();
    if (m_fileManager->fileExistsAtPath(path))
        (void)m_fileManager->removeItemAtPath(path);
}

Status DKDrivesStorage::saveDrivesSettings(const std::vector<nlohmann::json>& entries)
{
    KeyedArchiveValue::Array array;
    for (const auto& entry : entries) {
        auto value = KeyedArchiveValue::fromJson(entry);
        if (!value)
            return makeUnexpected(value.error());
        array.push_back(std::move(*value));
    }
    return m_archiving->archiveRootObject(KeyedArchiveValue(std::move(array)), driveStorageFilePath());
}

std::vector<nlohmann::json> DKDrivesStorage::drivesSettings() const
{
    MutexLock lock(m_mutex);
    return m_drivesSettings;
}
