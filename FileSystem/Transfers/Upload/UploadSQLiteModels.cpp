/*
 * Converts rows of the upload tables to the engine's entities and back. The constructors turn
 * dates, enums and the chunk session into text, which the statements of UploadSQLiteRow bind;
 * toEntity() reverses this for a row that fromStatement() read. A status, reason or session that
 * is not recognised gets a fallback or is left out, so the rest of the record still reaches the
 * engine.
 */
#include "FileSystem/Transfers/Upload/UploadSQLiteModels.h"

#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"

// Prepared uploads.

PreparedUploadsSQLiteModel::PreparedUploadsSQLiteModel(const upload::PreparedUpload& entity)
    : id(entity.id), cloudPath(entity.cloudPath), versionPath(entity.versionPath),
      modifiedDate(UploadDatabaseDates::text(entity.attributes.modifiedDate)), fileSize(entity.attributes.fileSize),
      fileType(entity.attributes.fileType), status(upload::toString(entity.status)), groupId(entity.groupId),
      entryId(entity.entryId)
{
    // Without a session the member stays nullopt and the column NULL, which toEntity() takes as no
    // session.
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
        // The text was written by toString() but is read through the enum's JSON conversion, so
        // both must spell a status alike. If the conversion throws, the upload becomes pending.
        entity.status = nlohmann::json(status).get<upload::PreparedUploadStatus>();
    } catch (const nlohmann::json::exception&) {
        entity.status = upload::PreparedUploadStatus::pending;
    }
    if (chunkedSession) {
        // A session that cannot be read is dropped: the upload then starts over with a new one.
        auto parsed = nlohmann::json::parse(*chunkedSession, nullptr, false);
        // The parse above marks bad text as discarded instead of throwing, but get() can still
        // throw on valid JSON that is not a session, hence both checks.
        try {
            if (!parsed.is_discarded())
                entity.chunkedSession = parsed.get<upload::ChunkedUploadSession>();
        } catch (const nlohmann::json::exception&) {
        }
    }
    return entity;
}

// Recently uploaded.

RecentlyUploadedSQLiteModel::RecentlyUploadedSQLiteModel(const upload::RecentUpload& entity)
    : lowercasedPath(entity.id()), path(entity.path), entryId(entity.entryId),
      timestamp(UploadDatabaseDates::text(entity.timestamp))
{
}

// The lowercased key is not handed back: the constructor takes it from the entity's id() again.
upload::RecentUpload RecentlyUploadedSQLiteModel::toEntity() const
{
    return upload::RecentUpload{path, UploadDatabaseDates::read(timestamp), entryId};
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

