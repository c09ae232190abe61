// Rows to drives and tokens and back. A user id of none is stored as NULL; rows written by older
// versions carry 0 for "no user id", which reads back as none, since no account has the id 0. Every text
// column of a drive is read as a path (up to its first NUL byte), as older versions did.
#include "Services/DrivesService/DKDriveSettingsDB.h"

#include "Common/Database/OrvaneDriveStatement.h"

namespace {

// Stores drives and their credentials in two SQLite tables and turns rows back into model objects.
// The database is opened first: a missing file gets both tables in one transaction, an existing
// one is opened as it is. Saves replace whole rows by position, so the column order in the CREATE
// TABLE texts, the value lists here and the column numbers in the readers have to change together.
// Tokens pass through the cipher in both directions with the same secret. The database lock is
// recursive, as a transaction's body calls operations that take it again.
OrvaneDriveDatabase::Argument userIdArgument(const std::optional<std::uint64_t>& userId)
{
    // Both none and 0 give NULL, while 42 gives the integer 42.
    if (!userId || *userId == 0)
        return std::monostate();
    // SQLite integers are signed 64-bit; ids up to 9223372036854775807 keep their value in the
    // cast.
    return static_cast<std::int64_t>(*userId);
}

std::optional<std::uint64_t> userIdFromColumn(const OrvaneDriveStatement& row, int column)
{
    auto value = row.numberForColumnIndex(column);
    // Testing the sign before the cast keeps a negative number from turning into a huge id: NULL,
    // 0 and -1 read as none, 42 as 42.
    if (!value || *value <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

}  // namespace

DKDriveSettingsDB::DKDriveSettingsDB(std::filesystem::path directory, std::string name,
                                     std::shared_ptr<const OVDataCipher> cipher, std::string cipherSecret)
    : OrvaneDriveDatabase(std::move(directory), std::move(name)),
      m_cipher(std::move(cipher)),
      m_cipherSecret(std::move(cipherSecret))
{
}

OrvaneDriveDatabaseStatus DKDriveSettingsDB::openDatabase()
{
    // Held over both the isOpen() test and the opening, so two threads cannot both find the
    // database closed and create the tables twice.
    RecursiveMutexLock lock(databaseLock());
    if (isOpen())
        return {};
    std::error_code error;
    // Asked before anything is opened: opening creates a missing file, and afterwards nothing
    // would tell that its tables are still to be made.
    if (!std::filesystem::exists(sqlitePath(), error))
        return createDatabase();
    return OrvaneDriveDatabase::openDatabase();
}

OrvaneDriveDatabaseStatus DKDriveSettingsDB::createDatabase()
{
    RecursiveMutexLock lock(databaseLock());
    // The base class version is named on purpose. The override would find no file, call
    // createDatabase() again and never end.
    TRY(OrvaneDriveDatabase::openDatabase());
    return transaction([&]() -> Status {
        TRY(executeQuery(kCreateDrivesTable));
        return executeQuery(kCreateCredentialsTable);
    });
}

Status DKDriveSettingsDB::transaction(const std::function<Status()>& body)
{
    RecursiveMutexLock lock(databaseLock());
    // If this fails the body has not run and there is nothing to roll back.
    TRY(beginTransaction());
    auto result = body();
    // The caller gets the body's own error; the result of the rollback is dropped so that it
    // cannot hide the cause.
    if (!result) {
        (void)rollback();
        return result;
    }
    // SQLite can leave a transaction open after a failed COMMIT, for example when the database is
    // busy, so it is ended here before the connection is used again.
    if (auto committed = commit(); !committed) {
        (void)rollback();
        return committed;
    }
    return result;
}

Status DKDriveSettingsDB::saveDrive(const Drive& drive)
{
    // A row with the same DriveUUID is replaced, so saving a drive twice leaves one row.
    return executeQuery("INSERT OR REPLACE INTO Drives VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                        {drive.driveUUID, drive.driveName, drive.username, drive.domainURLString, drive.actualDomainURLString,
                         drive.deviceID, userIdArgument(drive.userId), drive.mountPoint, drive.offlinePath,
                         drive.cloudStartPath});
}

Status DKDriveSettingsDB::saveToken(const Token& token)
{
    RecursiveMutexLock lock(databaseLock());
    if (!m_cipher)
        return makeUnexpected(Error::make(kErrorDomain, -2, "No data cipher to seal the token with."));
    auto access = m_cipher->encryptString(token.accessToken, m_cipherSecret);
    auto refresh = m_cipher->encryptString(token.refreshToken, m_cipherSecret);
    // One failed seal rejects both tokens, since the row is written whole.
    if (!access || !refresh)
        return makeUnexpected(Error::make(kErrorDomain, -2, "Could not seal the token."));
    // The token's UUID has to be its drive's UUID: tokenForDrive and removeTokenForDrive find the
    // row by drive.driveUUID.
    return executeQuery("INSERT OR REPLACE INTO Credentials VALUES(?, ?, ?, ?, ?, ?);",
                        {token.UUID, userIdArgument(token.userId), token.domain, *access, *refresh, token.workgroupID});
}

Status DKDriveSettingsDB::removeDrive(const Drive& drive)
{
    return executeQuery("DELETE FROM Drives WHERE DriveUUID = ?;", {drive.driveUUID});
}

Status DKDriveSettingsDB::removeTokenForDrive(const Drive& drive)
{
    return executeQuery("DELETE FROM Credentials WHERE UUID = ?;", {drive.driveUUID});
}

Expected<DriveMap> DKDriveSettingsDB::loadDrives()
{
    DriveMap byUUID;
    TRY(executeQuery("SELECT * FROM Drives;", {}, [&](sqlite3_stmt* statement) {
        OrvaneDriveStatement row(statement);
        auto text = [&](int column) { return row.stringWithFileSystemRepresentationForColumnIndex(column).value_or(""); };
        // The arguments follow Drive::make, not the table: name (1) before UUID (0), then mount
        // point and offline path (7, 8), and the user id (6) last.
        auto drive = Drive::make(text(1), text(0), text(7), text(8), text(2), text(3), text(4), text(5), text(9),
                                 userIdFromColumn(row, 6));
        // std::move is only a cast here, so the UUID can still be read for the key; the pointer is
        // handed over by the assignment after that.
        byUUID[drive->driveUUID] = std::move(drive);
    }));
    return byUUID;
}

Expected<std::optional<Token>> DKDriveSettingsDB::tokenForDrive(const Drive& drive)
{
    if (drive.driveUUID.empty())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Can not get drive UUID."));
    // Stays none when no row matches. UUID is the primary key, so the row callback runs at most
    // once.
    std::optional<Token> token;
    TRY(executeQuery("SELECT * FROM Credentials WHERE UUID = ?;", {drive.driveUUID}, [&](sqlite3_stmt* statement) {
        OrvaneDriveStatement row(statement);
        auto column = [&](int index) { return row.stringForColumnIndex(index).value_or(""); };
        auto open = [&](int index) -> std::string {
            auto sealed = column(index);
            if (sealed.empty() || !m_cipher)
                return {};
            // A text that cannot be opened gives an empty token instead of an error; the row's
            // user id, domain and workgroup still reach the caller.
            return m_cipher->decryptString(sealed, m_cipherSecret).value_or("");
        };
        token = Token{column(0), open(3), column(2), open(4), userIdFromColumn(row, 1), column(5)};
    }));
    return token;
}
