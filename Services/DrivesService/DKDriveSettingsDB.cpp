// Rows to drives and tokens and back. A user id of none is stored as NULL; rows written by older
// versions carry 0 for "no user id", which reads back as none, since no account has the id 0. Every text
// column of a drive is read as a path (up to its first NUL byte), as older versions did.
#include "Services/DrivesService/DKDriveSettingsDB.h"

#include <cstring>

namespace {

std::optional<std::int64_t> userIdValue(const std::optional<std::uint64_t>& userId)
{
    if (!userId || *userId == 0)
        return std::nullopt;
    return static_cast<std::int64_t>(*userId);
}

std::optional<std::uint64_t> userIdFromColumn(sqlite3_stmt* row, int column)
{
    auto value = SQLiteStatement::integer(row, column);
    if (!value || *value <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

std::string pathText(sqlite3_stmt* row, int column)
{
    auto text = SQLiteStatement::text(row, column).value_or("");
    return text.substr(0, std::strlen(text.c_str()));
}

// One statement with its values bound, stepped once to its end.
template <class... Values>
Status written(SQLiteDatabase& database, const std::string& sql, const Values&... values)
{
    auto statement = database.prepare(sql, values...);
    if (!statement)
        return makeUnexpected(statement.error().toError());
    if (auto stepped = (*statement)->stepDone(); !stepped)
        return makeUnexpected(stepped.error().toError());
    return {};
}

// Every row of a statement with its values bound, through the transform.
template <class T, class... Values>
Expected<std::vector<T>> read(SQLiteDatabase& database, const std::string& sql,
                              const std::function<T(sqlite3_stmt*)>& transform, const Values&... values)
{
    auto statement = database.prepare(sql, values...);
    if (!statement)
        return makeUnexpected(statement.error().toError());
    auto rows = (*statement)->template rows<T>(transform);
    if (!rows)
        return makeUnexpected(rows.error().toError());
    return std::move(*rows);
}

}  // namespace

DKDriveSettingsDB::DKDriveSettingsDB(std::filesystem::path directory, std::string name,
                                     std::shared_ptr<const OVDataCipher> cipher, std::string cipherSecret)
    : m_path(directory / name), m_cipher(std::move(cipher)), m_cipherSecret(std::move(cipherSecret))
{
}

Expected<SQLiteDatabase*> DKDriveSettingsDB::connection() const
{
    if (!m_database)
        return makeUnexpected(Error::make(kErrorDomain, -3, "The drive store is not open."));
    return m_database.get();
}

Status DKDriveSettingsDB::openDatabase()
{
    RecursiveMutexLock lock(m_lock);
    if (m_database)
        return {};
    std::error_code error;
    if (!std::filesystem::exists(m_path, error))
        return createDatabase();
    auto opened = SQLiteDatabase::open(m_path.string());
    if (!opened)
        return makeUnexpected(opened.error().toError());
    m_database = std::move(*opened);
    return {};
}

Status DKDriveSettingsDB::createDatabase()
{
    RecursiveMutexLock lock(m_lock);
    if (!m_database) {
        auto opened = SQLiteDatabase::open(m_path.string());
        if (!opened)
            return makeUnexpected(opened.error().toError());
        m_database = std::move(*opened);
    }
    return transaction([&]() REQUIRES(m_lock) -> Status {
        TRY(written(*m_database, kCreateDrivesTable));
        return written(*m_database, kCreateCredentialsTable);
    });
}

Status DKDriveSettingsDB::transaction(const std::function<Status()>& body)
{
    RecursiveMutexLock lock(m_lock);
    auto* database = TRY(connection());
    return database->transaction(body);
}

Status DKDriveSettingsDB::saveDrive(const Drive& drive)
{
    RecursiveMutexLock lock(m_lock);
    auto* database = TRY(connection());
    return written(*database, "INSERT OR REPLACE INTO Drives VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?);", drive.driveUUID,
                   drive.driveName, drive.username, drive.domainURLString, drive.actualDomainURLString, drive.deviceID,
                   userIdValue(drive.userId), drive.mountPoint, drive.offlinePath, drive.cloudStartPath);
}

Status DKDriveSettingsDB::saveToken(const Token& token)
{
    RecursiveMutexLock lock(m_lock);
    if (!m_cipher)
        return makeUnexpected(Error::make(kErrorDomain, -2, "No data cipher to seal the token with."));
    auto access = m_cipher->encryptString(token.accessToken, m_cipherSecret);
    auto refresh = m_cipher->encryptString(token.refreshToken, m_cipherSecret);
    if (!access || !refresh)
        return makeUnexpected(Error::make(kErrorDomain, -2, "Could not seal the token."));
    auto* database = TRY(connection());
    return written(*database, "INSERT OR REPLACE INTO Credentials VALUES(?, ?, ?, ?, ?, ?);", token.UUID,
                   userIdValue(token.userId), token.domain, *access, *refresh, token.workgroupID);
}

Status DKDriveSettingsDB::removeDrive(const Drive& drive)
{
    RecursiveMutexLock lock(m_lock);
    auto* database = TRY(connection());
    return written(*database, "DELETE FROM Drives WHERE DriveUUID = ?;", drive.driveUUID);
}

Status DKDriveSettingsDB::removeTokenForDrive(const Drive& drive)
{
    RecursiveMutexLock lock(m_lock);
    auto* database = TRY(connection());
    return written(*database, "DELETE FROM Credentials WHERE UUID = ?;", drive.driveUUID);
}

Expected<DriveMap> DKDriveSettingsDB::loadDrives()
{
    RecursiveMutexLock lock(m_lock);
    auto* database = TRY(connection());
    auto drives = TRY(read<std::shared_ptr<Drive>>(*database, "SELECT * FROM Drives;", [](sqlite3_stmt* row) {
        auto text = [&](int column) { return pathText(row, column); };
        return Drive::make(text(1), text(0), text(7), text(8), text(2), text(3), text(4), text(5), text(9),
                           userIdFromColumn(row, 6));
    }));
    DriveMap byUUID;
    for (auto& drive : drives)
        byUUID[drive->driveUUID] = std::move(drive);
    return byUUID;
}

Expected<std::optional<Token>> DKDriveSettingsDB::tokenForDrive(const Drive& drive)
{
    if (drive.driveUUID.empty())
        return makeUnexpected(Error::make(kErrorDomain, -1, "Can not get drive UUID."));
    RecursiveMutexLock lock(m_lock);
    auto* database = TRY(connection());
    auto tokens = TRY(read<Token>(
        *database, "SELECT * FROM Credentials WHERE UUID = ?;",
        [&](sqlite3_stmt* row) {
            auto column = [&](int index) { return SQLiteStatement::text(row, index).value_or(""); };
            auto open = [&](int index) -> std::string {
                auto sealed = column(index);
                if (sealed.empty() || !m_cipher)
                    return {};
                return m_cipher->decryptString(sealed, m_cipherSecret).value_or("");
            };
            return Token{column(0), open(3), column(2), open(4), userIdFromColumn(row, 1), column(5)};
        },
        drive.driveUUID));
    if (tokens.empty())
        return std::optional<Token>();
    return std::optional<Token>(std::move(tokens.back()));
}
