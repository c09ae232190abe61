// The three reads of the FileSystemItems table over one connection, and the mapping of a row to an item.
// Each read is reported to the storage's metrics as a timed action; an item look-up that finds no row
// also as the event itemNotFound.
#pragma once

#include <memory>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/MetadataMetrics.h"
#include "FileSystem/Metadata/MetadataReader.h"
#include "FileSystem/Metadata/MetadataStatementCache.h"

// Thread-safe: no; one borrower at a time.
class SQLitePureMetadataReader final : public MetadataReader {
public:
    using Metrics = std::shared_ptr<const MetadataMetricsReporter>;
    // Owns the connection: it closes when the reader goes.
    explicit SQLitePureMetadataReader(std::unique_ptr<SQLiteDatabase> database,
                                      Metrics metrics = std::make_shared<MetadataMetricsReporter>());
    // Reads through a connection owned elsewhere (which must outlive the reader).
    explicit SQLitePureMetadataReader(SQLiteDatabase& database,
                                      Metrics metrics = std::make_shared<MetadataMetricsReporter>());

    Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path) override;
    Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId) override;
    Expected<std::optional<FileSystemItem>> itemAtPath(const std::string& path) override;

    // A row selected with all columns, in table order, as an item.
    static FileSystemItem itemFromRow(sqlite3_stmt* row);
    // What a read of the row written for `item` answers: dates in whole seconds (0 when the item has
    // none, none for a not-a-number), no size above the largest signed 64-bit number (0), no attributes.
    // The storage answers look-ups of what it has just written with this instead of reading it again.
    static FileSystemItem itemAsStored(const FileSystemItem& item);
    // Whether `rows` (items as reads gave them) hold `stored` (itemAsStored) with every field the same,
    // the path's letters included.
    static bool readsAs(const MetadataItemSet* rows, const FileSystemItem& stored);

private:
    Expected<MetadataItemSet> collect(const std::string& key, const char* sql, const std::string& value);

    // Set once in the constructor (the owned connection is declared first, so it closes last).
    std::unique_ptr<SQLiteDatabase> m_ownedDatabase;
    MetadataStatementCache m_statements;
    const Metrics m_metrics;
};
