/*
 * Reads and empties an upload queue kept in a SQLite file. Construction opens the file, or creates
 * it with an empty queue table, and keeps the connection in m_dbHandle under m_mutex.
 * takeOverQueuedUploads() drives the rest: it lists the queue, offers the complete records to a
 * callback and deletes the entries of those accepted. The methods it calls lock for themselves, so
 * it must not hold the mutex.
 */
#include "Common/Database/OrvaneDriveDb.h"

#include <syslog.h>

#include <sqlite3.h>

#include "Common/Unicode/Unicode.h"

namespace {

constexpr int kOpenExistingFlags = SQLITE_OPEN_READWRITE;  // no create: a missing file is made by createOrvaneDB
constexpr int kCreateFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// Opening and creating both go through this, so the fallback creates the file under the same
// spelling that the first attempt looked for.
std::string composedPath(const std::filesystem::path& path) { return Unicode::precomposed(path.string()); }

}  // namespace

OrvaneDriveDb::OrvaneDriveDb(const std::filesystem::path& path)
{
    syslog(LOG_INFO, "DB Path = %s", path.string().c_str());
    (void)openOrvaneDriveDb(path);
}

bool OrvaneDriveDb::openOrvaneDriveDb(const std::filesystem::path& path)
{
    {
        // The scope ends before the fallback because createOrvaneDB() takes m_mutex itself.
        MutexLock lock(m_mutex);
        auto opened = SQLiteDatabase::open(composedPath(path), kOpenExistingFlags);
        if (opened) {
            m_dbHandle = std::move(*opened);
            syslog(LOG_INFO, "Database Opened Successfully");
            return true;
        }
    }
    return createOrvaneDB(path);
}

bool OrvaneDriveDb::createOrvaneDB(const std::filesystem::path& path)
{
    MutexLock lock(m_mutex);
    auto opened = SQLiteDatabase::open(composedPath(path), kCreateFlags);
    if (!opened)
        return false;
    // The connection is kept whether or not the table can be made, so isOpen() is true afterwards
    // although the method answers false. If CREATE TABLE fails, for example because the table
    // exists, the rollback ends the transaction, which would otherwise stay open on the kept
    // connection.
    m_dbHandle = std::move(*opened);
    (void)m_dbHandle->execute("BEGIN TRANSACTION;");
    if (m_dbHandle->execute(kCreateTable))
        (void)m_dbHandle->execute("COMMIT;");
    else
        (void)m_dbHandle->execute("ROLLBACK;");
    return false;
}

void OrvaneDriveDb::closeDb()
{
    MutexLock lock(m_mutex);
    m_dbHandle.reset();
}

bool OrvaneDriveDb::isOpen() const
{
    MutexLock lock(m_mutex);
    return m_dbHandle != nullptr;
}

std::optional<std::vector<OrvaneDriveFile>> OrvaneDriveDb::getAllFilesToUpload()
{
    MutexLock lock(m_mutex);
    if (!m_dbHandle)
        return std::nullopt;
    // The row reader below uses column numbers, so it depends on this order: 0 is the id, 1 the
    // path, 2 the version path and 5 the date. Ids are sorted as text, which puts "10" before "9".
    auto statement = m_dbHandle->prepare(
        "select fileID, FilePath, CurrentVersionPath, FileUploaderPID, FileUploadStatus, VersionModifiedDate "
        "from OrvaneUploadQueue Order by FileID ASC;");
    if (!statement)
        return std::vector<OrvaneDriveFile>();
    auto rows = (*statement)->rows<OrvaneDriveFile>([](sqlite3_stmt* row) {
        OrvaneDriveFile file;
        auto entryID = SQLiteStatement::text(row, 0);
        auto path = SQLiteStatement::text(row, 1);
        auto versionPath = SQLiteStatement::text(row, 2);
        // Guards the dereferences below. If one of the three is NULL, the record goes back with
        // its fields unset, and takeOverQueuedUploads() passes over it.
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_TEXT ||
            sqlite3_column_type(row, 2) != SQLITE_TEXT)
            return file;
        file.m_path = Unicode::precomposed(*path);
        // Kept exactly as stored, unlike the path, because removeFileVersionFromUploadCache()
        // finds the row by comparing this text. A normalized text, or one rewritten by
        // currentVersion(), could miss its row.
        file.m_currentVersion = *versionPath;
        file.m_groupID = std::string();
        file.m_entryID = *entryID;
        file.m_modifiedDate = SQLiteStatement::real(row, 5).value_or(0.0);
        return file;
    });
    // A failing step is an error, never a shorter queue: nothing is handed out then.
    if (!rows)
        return std::vector<OrvaneDriveFile>();
    return std::move(*rows);
}

bool OrvaneDriveDb::removeFileVersionFromUploadCache(const std::string& versionPath)
{
    MutexLock lock(m_mutex);
    if (!m_dbHandle)
        return false;
    auto statement = m_dbHandle->prepare("delete from OrvaneUploadQueue where CurrentVersionPath = ?;");
    if (!statement)
        return true;
    if (!(*statement)->bind(prepareText(versionPath, true)))
        return false;
    (void)(*statement)->stepDone();
    return true;
}

std::size_t OrvaneDriveDb::takeOverQueuedUploads(const std::function<bool(const OrvaneDriveFile&)>& takeOver)
{
    // The list is a finished copy and the mutex is free again, so deleting rows does not disturb
    // the loop and takeOver may itself call this object.
    auto files = getAllFilesToUpload();
    if (!files)
        return 0;
    std::size_t taken = 0;
    for (const auto& file : *files) {
        // Records without their path or version copy cannot be uploaded; they stay for a later release.
        if (!file.m_path || !file.m_currentVersion || !takeOver(file))
            continue;
        (void)removeFileVersionFromUploadCache(*file.m_currentVersion);
        ++taken;
    }
    return taken;
}

std::string OrvaneDriveDb::prepareText(const std::optional<std::string>& text, bool)
{
    return text.value_or(std::string());
}
