// Brings a metadata database to the current schema (version 7) with the forward-only migrator, carrying
// the version of older releases over from "OrvaneDBVersion" and writing the result back there as "7.0".
#pragma once

#include <memory>

#include "Common/Database/SQLiteMigrator.h"

// Thread-safe: no; run once on the start-up thread over a connection of its own.
class MetadataStorageMigrator {
public:
    static constexpr std::int64_t kCurrentVersion = 7;

    explicit MetadataStorageMigrator(std::unique_ptr<SQLiteDatabase> database);

    // Success when the database is up to date (also when nothing changed, and for a newer database).
    Status run();

    static std::vector<SQLiteMigration> migrations();

private:
    // Set once in the constructor.
    std::unique_ptr<SQLiteDatabase> m_database;
    SQLiteMigrator m_migrator;
};
