// The four changes of the FileSystemItems table over the write connection. Descendants of a folder are
// found by the lower-cased path prefix, compared by length so that no character of a path is a pattern.
// Inserts, deletes and moves are reported to the storage's metrics as timed actions.
#pragma once

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/MetadataMetrics.h"
#include "FileSystem/Metadata/MetadataStatementCache.h"
#include "FileSystem/Metadata/MetadataWriter.h"

// Thread-safe: no; used only inside the storage's write lock.
class SQLitePureMetadataWriter final : public MetadataWriter {
public:
    // `database` (the write connection) must outlive the writer.
    explicit SQLitePureMetadataWriter(SQLiteDatabase& database, std::shared_ptr<const MetadataMetricsReporter> metrics =
                                                                    std::make_shared<MetadataMetricsReporter>())
        : m_statements(database), m_metrics(std::move(metrics))
    {
    }

    Status insertItem(const FileSystemItem& item, bool replace) override;
    // The item's own row is the action moveFile; a folder's descendants then moveFolder.
    Status moveItem(const FileSystemItem& item, const std::string& destinationPath) override;
    Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId) override;
    Status deleteItem(const FileSystemItem& item) override;

private:
    Status insertRow(const FileSystemItem& item, bool replace);
    Status deleteRows(const FileSystemItem& item);
    Status moveRow(const std::string& sourcePath, const std::string& destinationPath);
    Status moveContents(const std::string& sourcePath, const std::string& destinationPath);

    MetadataStatementCache m_statements;
    const std::shared_ptr<const MetadataMetricsReporter> m_metrics;
};
