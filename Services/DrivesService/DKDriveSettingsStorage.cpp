// Transactions over the drive store's two tables.
#include "Services/DrivesService/DKDriveSettingsStorage.h"

DKDriveSettingsStorage::DKDriveSettingsStorage(std::shared_ptr<DKDriveSettingsDB> database)
    : m_database(std::move(database))
{
}

namespace {

template <typename Body>
Status inTransaction(DKDriveSettingsDB& database, Body body)
{
    std::lock_guard lock(database.databaseLock());
    auto began = database.beginTransaction();
    if (!began)
        return makeUnexpected(began.error.value_or(Error::make(kOrvaneDriveDatabaseErrorDomain, 1, "begin failed")));
    Status result = body();
    if (!result) {
        (void)database.rollback();
        return result;
    }
    auto committed = database.commit();
    if (!committed) {
        (void)database.rollback();
        return makeUnexpected(committed.error.value_or(Error::make(kOrvaneDriveDatabaseErrorDomain, 1, "commit failed")));
    }
    return {};
}

}  // namespace

Status DKDriveSettingsStorage::saveDrive(const Drive& drive, const Token* token)
{
    std::lock_guard lock(m_mutex);
    return inTransaction(*m_database, [&]() -> Status {
        TRY(m_database->saveDrive(drive));
        if (token)
            TRY(m_database->saveToken(*token));
        return {};
    });
}

Status DKDriveSettingsStorage::removeDrive(const Drive& drive)
{
    std::lock_guard lock(m_mutex);
    return inTransaction(*m_database, [&]() -> Status {
        TRY(m_database->removeDrive(drive));
        TRY(m_database->removeTokenForDrive(drive));
        return {};
    });
}

Expected<std::optional<Token>> DKDriveSettingsStorage::tokenForDrive(const Drive& drive)
{
    std::lock_guard lock(m_mutex);
    return m_database->tokenForDrive(drive);
}

Expected<DriveMap> DKDriveSettingsStorage::loadDrives()
{
    std::lock_guard lock(m_mutex);
    return m_database->loadDrives();
}
