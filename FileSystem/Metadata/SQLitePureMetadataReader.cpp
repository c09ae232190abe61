/*
 * Answers look-ups by path or by parent id from the FileSystemItems table and turns its rows into
 * items. Each public read runs inside a timed metrics action and goes through collect(), which
 * binds the single parameter, steps the statement and maps each row with itemFromRow. The second
 * half predicts instead of reading: itemAsStored works out what a row would read back as, and
 * readsAs checks that against rows read earlier. The two mappings must stay in step, or a
 * predicted item would differ from the one a real read gives.
 */
#include "FileSystem/Metadata/SQLitePureMetadataReader.h"

#include <cmath>
#include <limits>

#include "Common/Unicode/Unicode.h"

namespace {
// When no row has the folder's path, the inner SELECT yields NULL and the comparison matches
// nothing, so an unknown folder reads as an empty set, not as an error.
constexpr const char* kContentsAtPath =
    "    SELECT * FROM FileSystemItems\n"
    "    WHERE ParentFolderID = (SELECT ItemID FROM FileSystemItems WHERE LowercasedPath = ?)";
constexpr const char* kContentsWithEntryId = "SELECT * FROM FileSystemItems WHERE ParentFolderID = ?";
constexpr const char* kItemAtPath = "SELECT * FROM FileSystemItems WHERE LowercasedPath = ? LIMIT 1";
}  // namespace

SQLitePureMetadataReader::SQLitePureMetadataReader(std::unique_ptr<SQLiteDatabase> database, Metrics metrics)
    : m_ownedDatabase(std::move(database)), m_statements(*m_ownedDatabase), m_metrics(std::move(metrics))
{
}

// m_ownedDatabase stays null here, so destroying the reader leaves the caller's connection open.
SQLitePureMetadataReader::SQLitePureMetadataReader(SQLiteDatabase& database, Metrics metrics)
    : m_statements(database), m_metrics(std::move(metrics))
{
}

// Columns are taken by position, so a change to the table's column order must be made here too.
// NULL text becomes an empty string, except for column 10, the group id, which stays optional.
FileSystemItem SQLitePureMetadataReader::itemFromRow(sqlite3_stmt* row)
{
    // Only the value 1 means a folder; NULL and every other number read as a file.
    auto type = SQLiteStatement::integer(row, 6).value_or(0) == 1 ? FileSystemItemType::folder
                                                                     : FileSystemItemType::file;
    FileSystemItem item(SQLiteStatement::text(row, 1).value_or(""), SQLiteStatement::text(row, 10),
                        SQLiteStatement::text(row, 2).value_or(""), SQLiteStatement::text(row, 3).value_or(""), type,
                        SQLiteStatement::text(row, 9).value_or(""));
    if (auto modified = SQLiteStatement::integer(row, 4))
        item.setModificationDate(static_cast<double>(*modified));
    if (auto created = SQLiteStatement::integer(row, 8))
        item.setCreationDate(static_cast<double>(*created));
    // A negative size is raised to 0 before the unsigned cast, which would otherwise turn -1 into
    // the largest 64-bit number.
    if (auto size = SQLiteStatement::integer(row, 5))
        item.setSize(static_cast<std::uint64_t>(std::max<std::int64_t>(*size, 0)));
    return item;
}

namespace {

// A date as the NUMERIC column gives it back through sqlite3_column_int64: a not-a-number is stored as
// NULL (no date); other values are cut toward zero and held to the 64-bit range.
std::optional<double> storedSeconds(double date)
{
    if (std::isnan(date))
        return std::nullopt;
    constexpr double kSmallest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    // The largest signed 64-bit number has no exact double and rounds up to 2^63, which is out of
    // range; hence the test below uses >= and returns before the cast.
    constexpr double kLargest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (date <= kSmallest)
        return kSmallest;
    if (date >= kLargest)
        return static_cast<double>(std::numeric_limits<std::int64_t>::max());
    // The cast drops the fraction: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<double>(static_cast<std::int64_t>(date));
}

}  // namespace

FileSystemItem SQLitePureMetadataReader::itemAsStored(const FileSystemItem& item)
{
    // Each field as the writer binds it (see SQLitePureMetadataWriter::insertRow) and itemFromRow reads it.
    FileSystemItem stored(item.path(), item.groupID(), item.entryID(), item.parentFolderID(), item.type(),
                          item.uploadedBy());
    if (auto modified = storedSeconds(item.modificationDate().value_or(0.0)))
        stored.setModificationDate(*modified);
    if (auto created = storedSeconds(item.creationDate().value_or(0.0)))
        stored.setCreationDate(*created);
    const std::uint64_t size = item.size().value_or(0);
    // A size of 2^63 or more becomes 0, as itemFromRow answers for a negative column value.
    stored.setSize(size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0 : size);
    return stored;
}

// rows must not be null. The set's own look-up only finds the candidate row; the field comparison
// then decides, so one changed date is enough for false.
bool SQLitePureMetadataReader::readsAs(const MetadataItemSet* rows, const FileSystemItem& stored)
{
    auto found = rows->find(stored);
    if (found == rows->end())
        return false;
    const FileSystemItem& row = *found;
    return row.path() == stored.path() && row.groupID() == stored.groupID() && row.entryID() == stored.entryID() &&
           row.parentFolderID() == stored.parentFolderID() && row.type() == stored.type() &&
           row.uploadedBy() == stored.uploadedBy() && row.modificationDate() == stored.modificationDate() &&
           row.creationDate() == stored.creationDate() && row.size() == stored.size();
}

// The first failure, whether in preparing, binding or stepping, ends the read with its error, and
// no partial set is returned.
Expected<MetadataItemSet> SQLitePureMetadataReader::collect(const std::string& key, const char* sql,
                                                            const std::string& value)
{
    auto statement = m_statements.statement(key, sql);
    if (!statement)
        return std::unexpected(statement.error().toError());
    if (auto bound = (*statement)->bind(std::optional<std::string>(value)); !bound)
        return std::unexpected(bound.error().toError());
    auto rows = (*statement)->rows<FileSystemItem>(&SQLitePureMetadataReader::itemFromRow);
    if (!rows)
        return std::unexpected(rows.error().toError());
    MetadataItemSet items;
    for (auto& item : *rows)
        items.insert(std::move(item));
    return items;
}

Expected<MetadataItemSet> SQLitePureMetadataReader::contentsOfDirectoryAtPath(const std::string& path)
{
    return m_metrics->timed(MetadataAction::Kind::contentsOfDirectoryAtPath, std::nullopt, path, [&] {
        // Only the bound value is lowercased, to match the LowercasedPath column; the metrics get
        // the path as the caller wrote it.
        return collect("contents-of-directory-path", kContentsAtPath, Unicode::lowercased(path));
    });
}

Expected<MetadataItemSet> SQLitePureMetadataReader::contentsOfDirectoryWithEntryId(const std::string& entryId)
{
    return m_metrics->timed(MetadataAction::Kind::contentsOfDirectoryByEntryId, std::nullopt, entryId,
                            [&] { return collect("contents-of-directory-entryId", kContentsWithEntryId, entryId); });
}

Expected<std::optional<FileSystemItem>> SQLitePureMetadataReader::itemAtPath(const std::string& path)
{
    auto items = m_metrics->timed(MetadataAction::Kind::item, std::nullopt, path, [&] {
        return collect("item-at-path-insensitive", kItemAtPath, Unicode::lowercased(path));
    });
    // A failed read returns here, before the itemNotFound event, which is kept for a query that
    // ran and matched nothing.
    if (!items)
        return std::unexpected(items.error());
    if (items->empty()) {
        m_metrics->event(MetadataEvent::Kind::itemNotFound, path);
        return std::optional<FileSystemItem>();
    }
    // The query's LIMIT 1 means the set holds just this item.
    return std::optional<FileSystemItem>(*items->begin());
}
