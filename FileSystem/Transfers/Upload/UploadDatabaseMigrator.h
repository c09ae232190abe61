// The daemon's upload database: its schema migrations (the prepared uploads, the recently uploaded and
// skipped paths, the appliance devices) and the one date text of its date columns.
//
// Besides the three versions every database of this kind has, version 4 keeps the service's session of a
// chunked upload with its prepared upload, so that a chunked upload interrupted by a restart resumes at
// its first unfinished chunk.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Common/Database/SQLiteDatabase.h"
#include "Common/Database/SQLiteMigrator.h"
#include "Upload/UploadJson.h"

// Date texts of every date column: "yyyy-MM-dd'T'HH:mm:ss.SSS" in GMT.
struct UploadDatabaseDates {
    static std::string text(upload::Date date);
    // None when the text does not parse.
    static std::optional<upload::Date> parse(const std::string& text);
    // The date of a stored text; a text that does not parse reads as now.
    static upload::Date read(const std::optional<std::string>& text);
};

// Runs on the opening thread, once, before any repository uses the database.
class UploadDatabaseMigrator {
public:
    static constexpr const char* kFileName = "UploadDB.sqlite";

    explicit UploadDatabaseMigrator(std::shared_ptr<SQLiteDatabase> database);

    // Brings the schema up to date; the failure names the step.
    Status run();

    // The migrations, oldest first.
    static std::vector<SQLiteMigration> migrations();

    // Opens (creating when missing) the database file as a shared connection in write-ahead-log mode and
    // migrates it.
    static Expected<std::shared_ptr<SQLiteDatabase>> openAndMigrate(const std::string& path);

private:
    // Set once in the constructor.
    const std::shared_ptr<SQLiteDatabase> m_database;
    const SQLiteMigrator m_migrator;
};
