/*
 * Applies the migrations whose version lies above the highest one stored in DatabaseMigrations, in
 * ascending order. migrate() makes sure the table exists, reads the current version and hands the
 * pending migrations to run() one at a time. run() puts the steps and the history row into one
 * transaction, so a failure up to the commit undoes that migration while earlier ones stay
 * committed, and a later call resumes from there. The duration is written after the commit by a
 * separate statement.
 */
#include "Common/Database/SQLiteMigrator.h"

#include <algorithm>
#include <chrono>

#include <sqlite3.h>

namespace {
constexpr const char* kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS DatabaseMigrations (\n"
    "    Version INTEGER PRIMARY KEY NOT NULL,\n"
    "    InstalledOn TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "    ExecutionTime INTEGER NOT NULL DEFAULT 0\n"
    ");";
constexpr const char* kReadVersion = "SELECT Version FROM DatabaseMigrations ORDER BY Version DESC LIMIT 1";
// The 0 is a placeholder until kRecordDuration replaces it after the commit.
constexpr const char* kRecordMigration = "INSERT INTO DatabaseMigrations(Version, ExecutionTime) VALUES(?, 0)";
// The duration is parameter 1 and the version parameter 2, so run() has to bind them in that
// order.
constexpr const char* kRecordDuration = "UPDATE DatabaseMigrations SET ExecutionTime=? WHERE Version=?";
}  // namespace

std::string SQLiteMigrationError::errorDescription() const
{
    if (kind == SQLiteMigrationErrorKind::unableToCreateVersionTable)
        return "Unable to create version table: " + underlying.errorDescription();
    // For version 7 and step "add index" this reads "Migration to V7 failed on 'add index': "
    // followed by the SQLite text.
    return "Migration to V" + std::to_string(version) + " failed on '" + stepDescription +
           "': " + underlying.errorDescription();
}

std::string describe(const SQLiteMigratorFailure& failure)
{
    return std::visit([](const auto& error) { return error.errorDescription(); }, failure);
}

Error toError(const SQLiteMigratorFailure& failure)
{
    // The alternative held decides the error domain: a SQLiteMigrationError and a plain
    // SQLiteError convert under their own kDomain.
    return std::visit([](const auto& error) { return error.toError(); }, failure);
}

SQLiteMigrator::SQLiteMigrator(std::vector<SQLiteMigration> migrations) : m_migrations(std::move(migrations))
{
    // migrate() skips whatever is not above the running version, so the order matters: with 3
    // ahead of 2, applying 3 would make 2 look already done.
    std::stable_sort(m_migrations.begin(), m_migrations.end(),
                     [](const auto& a, const auto& b) { return a.version < b.version; });
}

// Needs the version table to exist, otherwise the prepare fails; migrate() creates it first.
SQLiteResult<std::int64_t> SQLiteMigrator::currentVersion(SQLiteDatabase& database)
{
    auto statement = database.prepare(kReadVersion);
    if (!statement)
        return std::unexpected(statement.error());
    auto versions = (*statement)->rows<std::int64_t>(
        [](sqlite3_stmt* row) { return SQLiteStatement::integer(row, 0).value_or(-1); });
    if (!versions)
        return std::unexpected(versions.error());
    // -1 stands for no history, which lets a migration numbered 0 still run on a new database.
    return versions->empty() ? -1 : versions->front();
}

std::expected<std::pair<std::int64_t, std::int64_t>, SQLiteMigratorFailure> SQLiteMigrator::migrate(
    SQLiteDatabase& database) const
{
    if (auto created = database.execute(kCreateVersionTable); !created)
        return std::unexpected(SQLiteMigrationError{SQLiteMigrationErrorKind::unableToCreateVersionTable, 0, {},
                                                    created.error()});
    auto current = currentVersion(database);
    if (!current)
        return std::unexpected(current.error());
    std::int64_t version = *current;
    std::int64_t applied = 0;
    for (const auto& migration : m_migrations) {
        // With the database at 1 and migrations 1, 2 and 3, the first is skipped and the result is
        // {2, 3}. Of two migrations with equal versions the second is skipped, because the first
        // has already raised the running version.
        if (version >= migration.version)
            continue;
        if (auto ran = run(database, migration); !ran)
            return std::unexpected(ran.error());
        ++applied;
        // Such steps write the history themselves, so the version is read back from the table
        // instead of being assumed from the list.
        if (migration.migratesVersionTable) {
            auto reread = currentVersion(database);
            if (!reread)
                return std::unexpected(reread.error());
            version = *reread;
        } else {
            version = migration.version;
        }
    }
    return std::pair{applied, version};
}

std::expected<void, SQLiteMigratorFailure> SQLiteMigrator::run(SQLiteDatabase& database,
                                                                const SQLiteMigration& migration) const
{
    const auto started = std::chrono::steady_clock::now();
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before any
    // step has run.
    if (auto begun = database.execute("BEGIN IMMEDIATE TRANSACTION"); !begun)
        return std::unexpected(begun.error());
    // The rollback's own result is dropped so that the caller receives the failure that caused it.
    auto fail = [&](SQLiteMigratorFailure failure) -> std::expected<void, SQLiteMigratorFailure> {
        (void)database.execute("ROLLBACK TRANSACTION");
        return std::unexpected(std::move(failure));
    };
    for (const auto& step : migration.steps) {
        auto result = step.job.run(database);
        if (!result)
            return fail(SQLiteMigrationError{SQLiteMigrationErrorKind::migrationStepFailed, migration.version,
                                             step.description, result.error()});
    }
    // Inserted inside the transaction, so the schema change and its history row become visible
    // together or not at all.
    if (!migration.migratesVersionTable) {
        auto insert = database.prepare(kRecordMigration);
        if (!insert)
            return fail(insert.error());
        if (auto bound = (*insert)->bind(migration.version); !bound)
            return fail(bound.error());
        if (auto stepped = (*insert)->stepDone(); !stepped)
            return fail(stepped.error());
    }
    // A failed commit can leave the transaction open, for instance when the database is busy,
    // hence the rollback here too.
    if (auto committed = database.execute("COMMIT TRANSACTION"); !committed)
        return fail(committed.error());
    if (migration.migratesVersionTable)
        return {};
    // Measured from before BEGIN, so waiting for the lock and the commit itself count. The
    // division below truncates to milliseconds: 2,750,000 ns is stored as 2.
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    auto update = database.prepare(kRecordDuration);
    // From here on a failure is reported although the migration is committed: its row keeps
    // ExecutionTime 0 and the next migrate() does not run it again.
    if (!update)
        return std::unexpected(update.error());
    if (auto bound = (*update)->bind(static_cast<std::int64_t>(elapsed.count() / 1'000'000)); !bound)
        return std::unexpected(bound.error());
    if (auto bound = (*update)->bind(migration.version); !bound)
        return std::unexpected(bound.error());
    if (auto stepped = (*update)->stepDone(); !stepped)
        return std::unexpected(stepped.error());
    return {};
}
