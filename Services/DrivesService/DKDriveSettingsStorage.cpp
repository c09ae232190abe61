// Transactions over the drive store's two tables.
#include "Services/DrivesService/DKDriveSettingsStorage.h"

// Turns each change of a drive and its credentials into one database transaction, taking m_mutex
// before the database's lock in each method so that the two locks have one order.
DKDriveSettingsStorage::DKDriveSettingsStorage(std::shared_ptr<DKDriveSettingsDB> database)
    : m_database(std::move(database))
{
}

Status DKDriveSettingsStorage::saveDrive(const Drive& drive, const Token* token)
{
    MutexLock lock(m_mutex);
    return m_database->transaction([&]() -> Status {
        TRY(m_database->saveDrive(drive));
        // A null token leaves a credentials row that is already there as it was.
        if (token)
            TRY(m_database->saveToken(*token));
        return {};
    });
}

Status DKDriveSettingsStorage::removeDrive(const Drive& drive)
{
    MutexLock lock(m_mutex);
    return m_database->transaction([&]() -> Status {
        TRY(m_database->removeDrive(drive));
        // A failure here also takes back the deletion of the drive row above.
        TRY(m_database->removeTokenForDrive(drive));
        return {};
    });
}

Expected<std::optional<Token>> DKDriveSettingsStorage::tokenForDrive(const Drive& drive)
{
    MutexLock lock(m_mutex);
    return m_database->tokenForDrive(drive);
}

Expected<DriveMap> DKDriveSettingsStorage::loadDrives()
{
    MutexLock lock(m_mutex);
    return m_database->loadDrives();
}
