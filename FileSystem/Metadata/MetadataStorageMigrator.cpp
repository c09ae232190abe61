/*
 * Upgrades the metadata database by handing a fixed list of numbered migrations to the migrator,
 * then copies the version reached into the OrvaneDBVersion table. That table is used in both
 * directions: migration 1 reads it to seed the history in DatabaseMigrations, and run() rewrites
 * it after migrations were applied. The text run() writes must therefore stay readable for
 * legacyVersion().
 */
#include "FileSystem/Metadata/MetadataStorageMigrator.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <sqlite3.h>

namespace {

// The whole text must be a decimal number; none otherwise (and for NULL, infinities or numbers outside
// the 64-bit range).
std::optional<std::int64_t> legacyVersion(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    double value = 0;
    const char* end = text->data() + text->size();
    // from_chars ignores the locale and stops at the first character that cannot belong to the
    // number, so `stop` has to be compared with the end: "7.0" passes, "7.0b" does not. It also
    // accepts "inf" and "nan", which only the isfinite test turns away.
    auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    double truncated = std::trunc(value);
    // The largest 64-bit value has no exact double and rounds up to 2^63, so the upper test is >=;
    // with > a value of 2^63 would reach the cast, which is undefined for it. The lower limit,
    // -2^63, is exact and allowed.
    if (truncated < static_cast<double>(std::numeric_limits<std::int64_t>::min()) ||
        truncated >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

SQLiteResult<void> carryLegacyVersionOver(SQLiteDatabase& database)
{
    auto select = database.prepare("SELECT * FROM OrvaneDBVersion");
    if (!select)
        return std::unexpected(select.error());
    auto texts = (*select)->rows<std::optional<std::string>>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0); });
    if (!texts)
        return std::unexpected(texts.error());
    // An empty table, as the job before this one leaves it in a new database, counts as "0.0" and
    // records version 0. A first row that is NULL or no number records nothing, and the migration
    // still succeeds.
    auto version = legacyVersion(texts->empty() ? std::optional<std::string>("0.0") : texts->front());
    if (!version)
        return {};
    // OR IGNORE: a history that already holds this row (a start that stopped after version 1 committed)
    // must not keep every later start stuck at version 1.
    auto insert = database.prepare("INSERT OR IGNORE INTO DatabaseMigrations(Version, ExecutionTime) VALUES(?, 0)");
    if (!insert)
        return std::unexpected(insert.error());
    if (auto bound = (*insert)->bind(*version); !bound)
        return bound;
    return (*insert)->stepDone();
}

}  // namespace

// The steps build on each other: 6 drops the table without IF EXISTS, so 2 must have created it,
// and 7 adds a column to the table 6 made. Rows do not survive 6 or 7, since one drops the table
// and the other empties it.
std::vector<SQLiteMigration> MetadataStorageMigrator::migrations()
{
    return {
        {1,
         {{"Create OrvaneDBVersion table", SQLiteMigrationJob::sql("CREATE TABLE IF NOT EXISTS OrvaneDBVersion (DBVersion TEXT PRIMARY KEY);")},
          {"Insert installed migration for legacy version table", SQLiteMigrationJob::programmatic(&carryLegacyVersionOver)}},
         true},
        {2,
         {{"Create FileSystemItems table",
           SQLiteMigrationJob::sql("CREATE TABLE IF NOT EXISTS FileSystemItems (Name TEXT, Path VARCHAR NOT NULL PRIMARY KEY, ItemID "
                       "TEXT, ParentFolderID TEXT, ModificationDate NUMERIC, Size NUMERIC, Type NUMERIC);")}},
         false},
        {6,
         {{"Move primary key to LowercasedPath",
           SQLiteMigrationJob::sql("DROP TABLE FileSystemItems;\nCREATE TABLE FileSystemItems (Name TEXT, Path VARCHAR NOT NULL, ItemID "
                       "TEXT, ParentFolderID TEXT, ModificationDate NUMERIC, Size NUMERIC, Type NUMERIC, LowercasedPath "
                       "VARCHAR NOT NULL PRIMARY KEY, CreationDate NUMERIC, UploadedBy TEXT NOT NULL);")}},
         false},
        {7,
         {{"Add GroupID column",
           SQLiteMigrationJob::sql("DELETE FROM FileSystemItems;\nALTER TABLE FileSystemItems ADD COLUMN GroupID TEXT;")}},
         false},
    };
}

MetadataStorageMigrator::MetadataStorageMigrator(std::unique_ptr<SQLiteDatabase> database)
    : m_database(std::move(database)), m_migrator(migrations())
{
}

Status MetadataStorageMigrator::run()
{
    auto result = m_migrator.migrate(*m_database);
    if (!result)
        return std::unexpected(toError(result.error()));
    auto [applied, version] = *result;
    // An optimisation only: a database whose table lacks the column (newer than this program) goes without.
    (void)m_database->execute(std::string("CREATE INDEX IF NOT EXISTS ") + kParentFolderIndexName +
                              " ON FileSystemItems (ParentFolderID);");
    // With nothing applied the legacy table keeps its text; the index above is still attempted on
    // every run.
    if (applied <= 0)
        return {};
    // DBVersion is the primary key, so inserting "7.0" alone would leave an older "2.0" beside it,
    // and carryLegacyVersionOver() reads just the first row. The transaction keeps a failed insert
    // from leaving the table empty, which would read as version 0.
    auto written = m_database->transaction<void>([&]() -> SQLiteResult<void> {
        if (auto cleared = m_database->execute("DELETE FROM OrvaneDBVersion;"); !cleared)
            return cleared;
        auto insert = m_database->prepare("INSERT or REPLACE INTO OrvaneDBVersion (DBVersion) VALUES (?)");
        if (!insert)
            return std::unexpected(insert.error());
        if (auto bound = (*insert)->bind(std::optional<std::string>(std::to_string(version) + ".0")); !bound)
            return bound;
        return (*insert)->stepDone();
    });
    if (!written)
        return std::unexpected(written.error().toError());
    return {};
}
