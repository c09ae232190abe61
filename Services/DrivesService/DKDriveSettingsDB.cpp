// Rows to drives and tokens and back. A user id of none is stored as NULL; rows written by older
// versions carry 0 for "no user id", which reads back as none, since no account has the id 0.
#include "Services/DrivesService/DKDriveSettingsDB.h"

#include <mutex>

#include "Common/Database/OrvaneDriveStatement.h"

namespace {

nlohmann::json userIdValue(const std::optional<std::uint64_t>& userId)
{
    if (!userId || *userId == 0)
        return nullptr;
    return *userId;
}

std::optional<std::uint64_t> userIdFromColumn(const OrvaneDriveStatement& row, int column)
{
    auto value = row.numberForColumnIndex(column);
    if (!value || *value <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

Error statusError(const OrvaneDriveDatabaseStatus& status)
{
    return status.error.value_or(Error::make(kOrvaneDriveDatabaseErrorDomain, 1, "database operation failed"));
}

Status asStatus(const OrvaneDriveDatabaseStatus& status)
{
    if (status)
        return {};
    return makeUnexpected(statusError(status));
}

}  // namespace

DKDriveSettingsDB::DKDriveSettingsDB(std::filesystem::path directory, std::string name,
                                     std::shared_ptr<const OVDataCipher> cipher, std::string cipherSecret)
    : OrvaneDriveDatabase(std::move(directory), std::move(name)), m_cipher(std::move(cipher)),
      m_cipherSecret(std::move(cipherSecret))
{
}

OrvaneDriveDatabaseStatus DKDriveSettingsDB::openDatabase()
{
    std::lock_guard lock(databaseLock());
    std::error_code error;
    if (std::filesystem::exists(sqlitePath, error))
        return OrvaneDriveDatabase::openDatabase();
    return createDatabase();
}

OrvaneDriveDatabaseStatus DKDriveSettingsDB::createDatabase()
{
    std::lock_guard lock(databaseLock());
    auto opened = OrvaneDriveDatabase::openDatabase();
    if (!opened)
        return opened;
    auto began = beginTransaction();
    if (!began)
        return began;
    for (const char* statement : {kCreateDrivesTable, kCreateCredentialsTable}) {
        auto created = executeQuery(statement);
        if (!created) {
            (void)rollback();
            return created;
        }
    }
    return commit();
}

Status DKDriveSettingsDB::saveDrive(const Drive& drive)
{
    std::lock_guard lock(databaseLock());
    nlohmann::json values = nlohmann::json::array({drive.driveUUID, drive.driveName, drive.username,
                                                   drive.domainURLString, drive.actualDomainURLString, drive.deviceID,
                                                   userIdValue(drive.userId), drive.mountPoint, drive.offlinePath,
                                                   drive.cloudStartPath});
    return asStatus(executeQuery("INSERT OR REPLACE INTO Drives VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);", values));
}

Status DKDriveSettingsDB::saveToken(const Token& token)
{
    std::lock_guard lock(databaseLock());
    if (!m_cipher)
        return makeUnexpected(Error::make(kErrorDomain, -2, "No data cipher to seal the token with."));
    auto access = m_cipher->encryptString(token.accessToken, m_cipherSecret);
    auto refresh = m_cipher->encryptString(token.refreshToken, m_cipherSecret);
    if (!access || !refresh)
        return makeUnexpected(Error::make(kErrorDomain, -2, "Could not seal the token."));
    nlohmann::json values = nlohmann::json::array(
        {token.UUID, userIdValue(token.userId), token.domain, *access, *refresh, token.workgroupID});
    return asStatus(executeQuery("INSERT OR REPLACE INTO Credentials VALUES(?, ?, ?, ?, ?, ?);", values));
}

Status DKDriveSettingsDB::removeDrive(const Drive& drive)
{
    std::lock_guard lock(databaseLock());
    return asStatus(executeQuery("DELETE FROM Drives WHERE DriveUUID = ?;", nlohmann::json::array({drive.driveUUID})));
}

Status DKDriveSettingsDB::removeTokenForDrive(const Drive& drive)
{
    std::lock_guard lock(databaseLock());
    return asStatus(executeQuery("DELETE FROM Credentials WHERE UUID = ?;", nlohmann::json::array({drive.driveUUID})));
}

Expected<DriveMap> DKDriveSettingsDB::loadDrives()
{
    std::lock_guard lock(databaseLock());
    DriveMap drives;
    auto status = executeQuery("SELECT * FROM Drives;", std::nullopt, [&](sqlite3_stmt* statement) {
        OrvaneDriveStatement row(statement);
        auto text = [&](int column) { return row.stringWithFileSystemRepresentationForColumnIndex(column).value_or(""); };
        auto drive = Drive::make(text(1), text(0), text(7), text(8), text(2), text(3), text(4), text(5), text(9),
                                 userIdFromColumn(row, 6));
        drives[drive->driveUUID] = drive;
    });
    if (!status)
        return makeUnexpected(statusError(status));
    return drives;
}

Expected<std::optional<Token>> DKDriveSettingsDB::tokenForDrive(const Drive& drive)
{
    if (drive.driveUUID.empty())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Can not get drive UUID."));
    std::lock_guard lock(databaseLock());
    std::optional<Token> found;
    auto status = executeQuery("SELECT * FROM Credentials WHERE UUID = ?;", nlohmann::json::array({drive.driveUUID}),
                               [&](sqlite3_stmt* statement) {
                                   OrvaneDriveStatement row(statement);
                                   Token token;
                                   token.UUID = row.stringForColumnIndex(0).value_or("");
                                   token.userId = userIdFromColumn(row, 1);
                                   token.domain = row.stringForColumnIndex(2).value_or("");
                                   auto open = [&](int column) -> std::string {
                                       auto sealed = row.stringForColumnIndex(column).value_or("");
                                       if (sealed.empty() || !m_cipher)
                                           return {};
                                       return m_cipher->decryptString(sealed, m_cipherSecret).value_or("");
                                   };
                                   token.accessToken = open(3);
                                   token.refreshToken = open(4);
                                   token.workgroupID = row.stringForColumnIndex(5).value_or("");
                                   found = std::move(token);
                               });
    if (!status)
        return makeUnexpected(statusError(status));
    return found;
}
