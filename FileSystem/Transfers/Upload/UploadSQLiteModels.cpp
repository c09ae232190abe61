#include "FileSystem/Transfers/Upload/UploadSQLiteModels.h"

#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"

namespace {

using Text = std::optional<std::string>;

std::string insertPrefix(bool replace) { return std::string("INSERT or ") + (replace ? "REPLACE" : "IGNORE"); }

std::string column(sqlite3_stmt* row, int index) { return SQLiteStatement::text(row, index).value_or(""); }

// The statements every upload table answers by its key column.
struct Table {
    const char* name;
    const char* key;

    SQLiteStatementResult find(SQLiteDatabase& database, const std::string& id) const
    {
        return database.prepare(std::string("SELECT * FROM ") + name + " WHERE " + key + " = ? LIMIT 1", Text(id));
    }
    SQLiteStatementResult findAll(SQLiteDatabase& database) const
    {
        return database.prepare(std::string("SELECT * FROM ") + name);
    }
    SQLiteStatementResult remove(SQLiteDatabase& database, const std::string& id) const
    {
        return database.prepare(std::string("DELETE FROM ") + name + " WHERE " + key + " = ?", Text(id));
    }
};

constexpr Table kPreparedUploads{"PreparedUploads", "uuid"};
constexpr Table kRecentlyUploaded{"RecentlyUploaded", "lowercasedPath"};
constexpr Table kSkippedFiles{"SkippedFiles", "lowercasedPath"};

}  // namespace

// Prepared uploads.

PreparedUploadsSQLiteModel::PreparedUploadsSQLiteModel(const upload::PreparedUpload& entity)
    : id(entity.id), cloudPath(entity.cloudPath), versionPath(entity.versionPath),
      modifiedDate(UploadDatabaseDates::text(entity.attributes.modifiedDate)), fileSize(entity.attributes.fileSize),
      fileType(entity.attributes.fileType), status(upload::toString(entity.status)), groupId(entity.groupId),
      entryId(entity.entryId)
{
    if (entity.chunkedSession)
        chunkedSession = nlohmann::json(*entity.chunkedSession).dump();
}

upload::PreparedUpload PreparedUploadsSQLiteModel::toEntity() const
{
    upload::PreparedUpload entity;
    entity.id = id;
    entity.cloudPath = cloudPath;
    entity.versionPath = versionPath;
    entity.attributes = upload::FileAttributes{UploadDatabaseDates::read(modifiedDate), fileSize, fileType};
    entity.groupId = groupId;
    entity.entryId = entryId;
    try {
        entity.status = nlohmann::json(status).get<upload::PreparedUploadStatus>();
    } catch (const nlohmann::json::exception&) {
        entity.status = upload::PreparedUploadStatus::pending;
    }
    if (chunkedSession) {
        // A session that cannot be read is dropped: the upload then starts over with a new one.
        auto parsed = nlohmann::json::parse(*chunkedSession, nullptr, false);
        try {
            if (!parsed.is_discarded())
                entity.chunkedSession = parsed.get<upload::ChunkedUploadSession>();
        } catch (const nlohmann::json::exception&) {
        }
    }
    return entity;
}

PreparedUploadsSQLiteModel PreparedUploadsSQLiteModel::fromStatement(sqlite3_stmt* row)
{
    PreparedUploadsSQLiteModel model;
    model.id = column(row, 0);
    model.cloudPath = column(row, 1);
    model.versionPath = column(row, 2);
    model.status = column(row, 3);
    model.modifiedDate = column(row, 4);
    model.fileSize = SQLiteStatement::integer(row, 5).value_or(0);
    model.fileType = column(row, 6);
    model.entryId = SQLiteStatement::text(row, 7);
    model.groupId = SQLiteStatement::text(row, 8);
    model.chunkedSession = SQLiteStatement::text(row, 9);
    return model;
}

SQLiteStatementResult PreparedUploadsSQLiteModel::find(SQLiteDatabase& database, const std::string& id)
{
    return kPreparedUploads.find(database, id);
}

SQLiteStatementResult PreparedUploadsSQLiteModel::findAll(SQLiteDatabase& database)
{
    return kPreparedUploads.findAll(database);
}

SQLiteStatementResult PreparedUploadsSQLiteModel::insert(SQLiteDatabase& database, bool replace) const
{
    return database.prepare(
        insertPrefix(replace) +
            " INTO PreparedUploads (uuid, cloudPath, versionPath, status, modifiedDate, fileSize, fileType, "
            "entryId, groupId, chunkedSession) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        Text(id), Text(cloudPath), Text(versionPath), Text(status), Text(modifiedDate), fileSize,
        Text(fileType), entryId, groupId, chunkedSession);
}

SQLiteStatementResult PreparedUploadsSQLiteModel::remove(SQLiteDatabase& database) const
{
    return kPreparedUploads.remove(database, id);
}

// Recently uploaded.

RecentlyUploadedSQLiteModel::RecentlyUploadedSQLiteModel(const upload::RecentUpload& entity)
    : lowercasedPath(entity.id()), path(entity.path), entryId(entity.entryId),
      timestamp(UploadDatabaseDates::text(entity.timestamp))
{
}

upload::RecentUpload RecentlyUploadedSQLiteModel::toEntity() const
{
    return upload::RecentUpload{path, UploadDatabaseDates::read(timestamp), entryId};
}

RecentlyUploadedSQLiteModel RecentlyUploadedSQLiteModel::fromStatement(sqlite3_stmt* row)
{
    RecentlyUploadedSQLiteModel model;
    model.lowercasedPath = column(row, 0);
    model.path = column(row, 1);
    model.entryId = column(row, 2);
    model.timestamp = column(row, 3);
    return model;
}

SQLiteStatementResult RecentlyUploadedSQLiteModel::find(SQLiteDatabase& database, const std::string& id)
{
    return kRecentlyUploaded.find(database, id);
}

SQLiteStatementResult RecentlyUploadedSQLiteModel::findAll(SQLiteDatabase& database)
{
    return kRecentlyUploaded.findAll(database);
}

SQLiteStatementResult RecentlyUploadedSQLiteModel::insert(SQLiteDatabase& database, bool replace) const
{
    return database.prepare(
        insertPrefix(replace) + " INTO RecentlyUploaded (lowercasedPath, path, entryId, timestamp) VALUES (?, ?, ?, ?)",
        Text(lowercasedPath), Text(path), Text(entryId), Text(timestamp));
}

SQLiteStatementResult RecentlyUploadedSQLiteModel::remove(SQLiteDatabase& database) const
{
    return kRecentlyUploaded.remove(database, lowercasedPath);
}

// Skipped files.

SkippedFilesSQLiteModel::SkippedFilesSQLiteModel(const upload::SkippedFile& entity)
    : lowercasedPath(entity.id()), path(entity.path), reason(upload::toString(entity.reason)),
      timestamp(UploadDatabaseDates::text(entity.timestamp))
{
}

upload::SkippedFile SkippedFilesSQLiteModel::toEntity() const
{
    return upload::SkippedFile{path, UploadDatabaseDates::read(timestamp),
                               upload::skipReasonFromString(reason).value_or(upload::SkipReason::unknown)};
}

SkippedFilesSQLiteModel SkippedFilesSQLiteModel::fromStatement(sqlite3_stmt* row)
{
    SkippedFilesSQLiteModel model;
    model.lowercasedPath = column(row, 0);
    model.path = column(row, 1);
    model.reason = column(row, 2);
    model.timestamp = column(row, 3);
    return model;
}

SQLiteStatementResult SkippedFilesSQLiteModel::find(SQLiteDatabase& database, const std::string& id)
{
    return kSkippedFiles.find(database, id);
}

SQLiteStatementResult SkippedFilesSQLiteModel::findAll(SQLiteDatabase& database)
{
    return kSkippedFiles.findAll(database);
}

SQLiteStatementResult SkippedFilesSQLiteModel::insert(SQLiteDatabase& database, bool replace) const
{
    return database.prepare(
        insertPrefix(replace) + " INTO SkippedFiles (lowercasedPath, path, reason, timestamp) VALUES (?, ?, ?, ?)",
        Text(lowercasedPath), Text(path), Text(reason), Text(timestamp));
}

SQLiteStatementResult SkippedFilesSQLiteModel::remove(SQLiteDatabase& database) const
{
    return kSkippedFiles.remove(database, lowercasedPath);
}
