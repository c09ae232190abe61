// The four changes of the FileSystemItems table over the write connection. Descendants of a folder are
// found by the lower-cased path prefix, compared by length so that no character of a path is a pattern.
#pragma once

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/MetadataStatementCache.h"
#include "FileSystem/Metadata/MetadataWriter.h"

// Thread-safe: no; used only inside the storage's write lock.
class SQLitePureMetadataWriter final : public MetadataWriter {
public:
    // `database` (the write connection) must outlive the writer.
    explicit SQLitePureMetadataWriter(SQLiteDatabase& database) : m_statements(database) {}

    Status insertItem(const FileSystemItem& item, bool replace) override;
    Status moveItem(const FileSystemItem& item, const std::string& destinationPath) override;
    Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId) override;
    Status deleteItem(const FileSystemItem& item) override;

private:
    Status moveRow(const std::string& sourcePath, const std::string& destinationPath);
    Status moveContents(const std::string& sourcePath, const std::string& destinationPath);

    MetadataStatementCache m_statements;
};
