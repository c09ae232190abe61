// The row models of the upload database's three tables: the statements of each table (find one, find
// all, insert or replace/ignore, remove) and the conversion of a row to and from the engine's entity.
// The three are small and used only by the upload repositories, so they share this header.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Metadata/Repositories/SQLiteDriver.h"
#include "Upload/UploadRecords.h"

using SQLiteStatementResult = SQLiteResult<std::unique_ptr<SQLiteStatement>>;

// "PreparedUploads": uuid, cloudPath, versionPath, status, modifiedDate, fileSize, fileType, entryId,
// GroupID, chunkedSession (the session of a chunked upload under way as JSON text, NULL when none).
class PreparedUploadsSQLiteModel {
public:
    using Model = upload::PreparedUpload;

    explicit PreparedUploadsSQLiteModel(const upload::PreparedUpload& entity);
    upload::PreparedUpload toEntity() const;
    static PreparedUploadsSQLiteModel fromStatement(sqlite3_stmt* row);

    static SQLiteStatementResult find(SQLiteDatabase& database, const std::string& id);
    static SQLiteStatementResult findAll(SQLiteDatabase& database);
    SQLiteStatementResult insert(SQLiteDatabase& database, bool replace) const;
    SQLiteStatementResult remove(SQLiteDatabase& database) const;

    std::string id;
    std::string cloudPath;
    std::string versionPath;
    std::string modifiedDate;
    std::int64_t fileSize = 0;
    std::string fileType;
    std::string status;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    std::optional<std::string> chunkedSession;

private:
    PreparedUploadsSQLiteModel() = default;
};

// "RecentlyUploaded": lowercasedPath, path, entryId, timestamp.
class RecentlyUploadedSQLiteModel {
public:
    using Model = upload::RecentUpload;

    explicit RecentlyUploadedSQLiteModel(const upload::RecentUpload& entity);
    upload::RecentUpload toEntity() const;
    static RecentlyUploadedSQLiteModel fromStatement(sqlite3_stmt* row);

    static SQLiteStatementResult find(SQLiteDatabase& database, const std::string& id);
    static SQLiteStatementResult findAll(SQLiteDatabase& database);
    SQLiteStatementResult insert(SQLiteDatabase& database, bool replace) const;
    SQLiteStatementResult remove(SQLiteDatabase& database) const;

    std::string lowercasedPath;
    std::string path;
    std::string entryId;
    std::string timestamp;

private:
    RecentlyUploadedSQLiteModel() = default;
};

// "SkippedFiles": lowercasedPath, path, reason, timestamp.
class SkippedFilesSQLiteModel {
public:
    using Model = upload::SkippedFile;

    explicit SkippedFilesSQLiteModel(const upload::SkippedFile& entity);
    upload::SkippedFile toEntity() const;
    static SkippedFilesSQLiteModel fromStatement(sqlite3_stmt* row);

    static SQLiteStatementResult find(SQLiteDatabase& database, const std::string& id);
    static SQLiteStatementResult findAll(SQLiteDatabase& database);
    SQLiteStatementResult insert(SQLiteDatabase& database, bool replace) const;
    SQLiteStatementResult remove(SQLiteDatabase& database) const;

    std::string lowercasedPath;
    std::string path;
    std::string reason;
    std::string timestamp;

private:
    SkippedFilesSQLiteModel() = default;
};
