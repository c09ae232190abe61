// Forward-only schema migrations: each database keeps its history in "DatabaseMigrations"; every
// migration above the current version runs once, in one immediate transaction, and is recorded with
// the time it took. A database newer than the list is left as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Common/Database/SQLiteDatabase.h"
#include "Common/Database/SQLiteMigrationJob.h"

struct SQLiteMigrationStep {
    // Named in the error of a failed step.
    std::string description;
    SQLiteMigrationJob job;
};

struct SQLiteMigration {
    std::int64_t version = 0;
    std::vector<SQLiteMigrationStep> steps;
    // When true the steps write the version table themselves: no row and no time are recorded.
    bool migratesVersionTable = false;
};

enum class SQLiteMigrationErrorKind : int { unableToCreateVersionTable = 0, migrationStepFailed = 1 };

struct SQLiteMigrationError {
    SQLiteMigrationErrorKind kind = SQLiteMigrationErrorKind::migrationStepFailed;
    std::int64_t version = 0;
    std::string stepDescription;
    SQLiteError underlying;

    static constexpr const char* kDomain = "OrvaneDriveFS.SQLiteMigrationError";
    std::string errorDescription() const;
    Error toError() const { return Error::make(kDomain, static_cast<int>(kind), errorDescription()); }
};

// A failure of migrate(): the migrator's own error, or a plain SQLite error passed on unchanged.
using SQLiteMigratorFailure = std::variant<SQLiteMigrationError, SQLiteError>;
std::string describe(const SQLiteMigratorFailure& failure);
Error toError(const SQLiteMigratorFailure& failure);

// Thread-safe: none; runs on the caller's thread, once at start, before other writers.
class SQLiteMigrator {
public:
    // Sorted by ascending version (stable: equal versions keep their order).
    explicit SQLiteMigrator(std::vector<SQLiteMigration> migrations);

    // The number applied in this call and the resulting current version (-1 for an empty history).
    std::expected<std::pair<std::int64_t, std::int64_t>, SQLiteMigratorFailure> migrate(SQLiteDatabase& database) const;

    static SQLiteResult<std::int64_t> currentVersion(SQLiteDatabase& database);

private:
    std::expected<void, SQLiteMigratorFailure> run(SQLiteDatabase& database, const SQLiteMigration& migration) const;

    // Set once in the constructor.
    std::vector<SQLiteMigration> m_migrations;
};
