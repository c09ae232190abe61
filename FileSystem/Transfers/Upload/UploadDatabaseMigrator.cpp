#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"

#include <cstdio>
#include <ctime>

std::vector<SQLiteMigration> UploadDatabaseMigrator::migrations()
{
    SQLiteMigration initial{1,
                            {{"Initial tables",
                              SQLiteMigrationJob::sql("CREATE TABLE IF NOT EXISTS PreparedUploads (uuid VARCHAR NOT NULL PRIMARY KEY, "
                                          "cloudPath TEXT NOT NULL, versionPath TEXT NOT NULL, status TEXT NOT NULL, "
                                          "modifiedDate TEXT NOT NULL, fileSize INTEGER NOT NULL, fileType TEXT NOT NULL, "
                                          "entryId TEXT);\n\n"
                                          "CREATE TABLE IF NOT EXISTS RecentlyUploaded (path VARCHAR NOT NULL PRIMARY KEY, "
                                          "entryId TEXT NOT NULL, timestamp TEXT NOT NULL);\n\n"
                                          "CREATE TABLE IF NOT EXISTS SkippedFiles (path VARCHAR NOT NULL PRIMARY KEY, "
                                          "reason TEXT NOT NULL, timestamp TEXT NOT NULL);\n\n"
                                          "CREATE TABLE IF NOT EXISTS VortiqDevice (deviceID VARCHAR NOT NULL PRIMARY KEY, "
                                          "ipAddress TEXT NOT NULL, deviceName TEXT, hostname TEXT, version TEXT NOT NULL);")}}};
    SQLiteMigration lowercased{
        2,
        {{"Use lowercased path as primary key for RecentlyUploaded",
          SQLiteMigrationJob::sql("CREATE TABLE RecentlyUploaded_Copy (lowercasedPath VARCHAR NOT NULL PRIMARY KEY, "
                      "path VARCHAR NOT NULL, entryId TEXT NOT NULL, timestamp TEXT NOT NULL);\n"
                      "INSERT OR REPLACE INTO RecentlyUploaded_Copy (lowercasedPath, path, entryId, timestamp) "
                      "SELECT apple_lower(path), path, entryId, timestamp FROM RecentlyUploaded;\n"
                      "DROP TABLE RecentlyUploaded;\n"
                      "ALTER TABLE RecentlyUploaded_Copy RENAME TO RecentlyUploaded;")},
         {"Use lowercased path as primary key for SkippedFiles",
          SQLiteMigrationJob::sql("CREATE TABLE SkippedFiles_Copy (lowercasedPath VARCHAR NOT NULL PRIMARY KEY, "
                      "path VARCHAR NOT NULL, reason TEXT NOT NULL, timestamp TEXT NOT NULL);\n"
                      "INSERT OR REPLACE INTO SkippedFiles_Copy (lowercasedPath, path, reason, timestamp) "
                      "SELECT apple_lower(path), path, reason, timestamp FROM SkippedFiles;\n"
                      "DROP TABLE SkippedFiles;\n"
                      "ALTER TABLE SkippedFiles_Copy RENAME TO SkippedFiles;")}}};
    SQLiteMigration groupId{3, {{"Add Group ID", SQLiteMigrationJob::sql("ALTER TABLE PreparedUploads ADD COLUMN GroupID TEXT;")}}};
    SQLiteMigration chunkedSession{
        4, {{"Keep chunked upload sessions", SQLiteMigrationJob::sql("ALTER TABLE PreparedUploads ADD COLUMN chunkedSession TEXT;")}}};
    return {initial, lowercased, groupId, chunkedSession};
}

std::string UploadDatabaseDates::text(upload::Date date)
{
    auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
    auto seconds = static_cast<std::time_t>(milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000);
    int fraction = static_cast<int>(milliseconds - static_cast<long long>(seconds) * 1000);
    std::tm fields{};
    ::gmtime_r(&seconds, &fields);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec, fraction);
    return buffer;
}

std::optional<upload::Date> UploadDatabaseDates::parse(const std::string& text)
{
    int year, month, day, hour, minute, second, fraction;
    int consumed = 0;
    if (text.size() != 23 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%n", &year, &month, &day, &hour, &minute,
                                         &second, &fraction, &consumed) != 7 || consumed != 23)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || fraction < 0)
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = year - 1900, fields.tm_mon = month - 1, fields.tm_mday = day;
    fields.tm_hour = hour, fields.tm_min = minute, fields.tm_sec = second;
    auto seconds = ::timegm(&fields);
    return upload::Date(std::chrono::duration_cast<upload::Date::duration>(std::chrono::seconds(seconds) +
                                                                            std::chrono::milliseconds(fraction)));
}

upload::Date UploadDatabaseDates::read(const std::optional<std::string>& text)
{
    if (text)
        if (auto parsed = parse(*text))
            return *parsed;
    return std::chrono::system_clock::now();
}

UploadDatabaseMigrator::UploadDatabaseMigrator(std::shared_ptr<SQLiteDatabase> database)
    : m_database(std::move(database)), m_migrator(migrations())
{
}

Status UploadDatabaseMigrator::run()
{
    auto migrated = m_migrator.migrate(*m_database);
    if (!migrated)
        return makeUnexpected(toError(migrated.error()));
    return {};
}

Expected<std::shared_ptr<SQLiteDatabase>> UploadDatabaseMigrator::openAndMigrate(const std::string& path)
{
    auto opened = SQLiteDatabase::open(path, SQLiteDatabase::kSharedConnectionFlags);
    if (!opened)
        return makeUnexpected(opened.error().toError());
    std::shared_ptr<SQLiteDatabase> database(std::move(*opened));
    // Every upload writes a handful of rows here (prepared, validated, finished, recently uploaded), each in
    // a commit of its own from the engine's queues. With a write-ahead log a commit is one append and one
    // sync of the log instead of a rollback file created, synced and deleted (and the database synced)
    // each time, and readers no longer wait behind a writer. The log is not synced at each commit
    // (synchronous=NORMAL): a commit is in the log file once it returns, so it survives the daemon being
    // killed (SIGKILL, a crash) at any point after, and an upload interrupted so resumes from what was
    // recorded. Only a power loss or a system crash may take the last commits back (the log is synced at
    // each checkpoint; the database stays consistent): those uploads then start again from an earlier
    // step. A synced commit cost a disk flush for each of those rows, on the queues every upload passes.
    if (auto logged = database->execute("PRAGMA journal_mode=WAL"); !logged)
        return makeUnexpected(logged.error().toError());
    if (auto relaxed = database->execute("PRAGMA synchronous=NORMAL"); !relaxed)
        return makeUnexpected(relaxed.error().toError());
    if (auto migrated = UploadDatabaseMigrator(database).run(); !migrated)
        return makeUnexpected(migrated.error());
    return database;
}
