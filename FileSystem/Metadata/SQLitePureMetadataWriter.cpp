/*
 * Turns item changes into prepared statements on the FileSystemItems table, finding rows by
 * lower-cased path or, for an entry-id change, by parent id. A call takes its statement by name
 * from the statement cache, binds the values in placeholder order and steps it to its end; the
 * first error ends the call and is returned as a Status. Moving or deleting a folder takes two
 * statements, one for its own row and one for its descendants. No transaction is opened here, so a
 * failure between the two is undone only by the transaction the caller runs.
 */
#include "FileSystem/Metadata/SQLitePureMetadataWriter.h"

#include <sqlite3.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Metadata/MetadataStorageError.h"

namespace {
// The column order here is the order in which insertRow binds its values; change both together.
// REPLACE deletes a row that conflicts on a unique key before inserting the new one, so nothing of
// the old row is kept.
constexpr const char* kInsertOrReplace =
    "INSERT or REPLACE INTO FileSystemItems (Name, Path, LowercasedPath, ParentFolderID, ItemID, Type, Size, "
    "ModificationDate, CreationDate, UploadedBy, GroupID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// On a conflict the existing row stays as it is and the statement still succeeds, so the caller is
// not told that nothing was inserted.
constexpr const char* kInsertOrIgnore =
    "INSERT or IGNORE INTO FileSystemItems (Name, Path, LowercasedPath, ParentFolderID, ItemID, Type, Size, "
    "ModificationDate, CreationDate, UploadedBy, GroupID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kEntryIdForPath = "SELECT ItemID FROM FileSystemItems WHERE LowercasedPath = ?";
// ParentFolderID changes only for the moved item itself. Its descendants refer to their folder by
// ItemID, which a move leaves alone, so kMoveContents rewrites just their paths.
constexpr const char* kMoveItem = "UPDATE FileSystemItems SET Name = ?, Path = ?, LowercasedPath = ?, "
                                  "ParentFolderID = ? WHERE LowercasedPath = ?";
// ?1 lower-cased source, ?2 lower-cased destination, ?3 destination. Both paths of every descendant
// keep what follows the source prefix, cut by the prefix's length: a descendant whose stored path
// differs from the source in letter case gets the destination's spelling too.
constexpr const char* kMoveContents =
    "UPDATE FileSystemItems SET "
    "LowercasedPath = ?2 || substr(LowercasedPath, length(?1) + 1), "
    "Path = ?3 || substr(Path, length(?1) + 1) "
    "WHERE substr(LowercasedPath, 1, length(?1) + 1) = ?1 || '/'";
constexpr const char* kUpdateEntryIdContents = "UPDATE FileSystemItems SET ParentFolderID = ? WHERE ParentFolderID = ?";
constexpr const char* kDeleteItem = "DELETE FROM FileSystemItems WHERE LowercasedPath = ?";
// The appended slash keeps out the folder's own row and siblings that share its prefix: for "/a"
// the first three characters must be "/a/", which "/a/x" has and "/ab" has not.
constexpr const char* kDeleteContents =
    "DELETE FROM FileSystemItems WHERE substr(LowercasedPath, 1, length(?1) + 1) = ?1 || '/'";

// Drops the value of a successful result and converts a database error to the Status error type.
template <typename T>
Status fromSQLite(const SQLiteResult<T>& result)
{
    if (!result)
        return std::unexpected(result.error().toError());
    return {};
}

}  // namespace

Status SQLitePureMetadataWriter::insertRow(const FileSystemItem& item, bool replace)
{
    auto statement = replace ? m_statements.statement("insert-or-replace", kInsertOrReplace)
                             : m_statements.statement("insert-or-ignore", kInsertOrIgnore);
    if (!statement)
        return std::unexpected(statement.error().toError());
    auto& insert = **statement;
    // Holds the first bind error. Later binds are then skipped, which keeps that error and stops
    // the row from being written with values missing.
    SQLiteResult<void> bound;
    auto bindText = [&](std::optional<std::string> text) {
        if (bound)
            bound = insert.bind(text);
    };
    // Binding is positional: these eleven values must stay in the order of the column list.
    bindText(CloudPath::lastComponent(item.path()));
    bindText(item.path());
    bindText(Unicode::lowercased(item.path()));
    bindText(item.parentFolderID());
    bindText(item.entryID());
    if (bound)
        bound = insert.bind(static_cast<std::int64_t>(item.type()));
    // A missing size is stored as 0 and missing dates as 0.0, so the row no longer tells "unknown"
    // from a real zero.
    if (bound)
        bound = insert.bind(static_cast<std::int64_t>(item.size().value_or(0)));
    if (bound)
        bound = insert.bind(item.modificationDate().value_or(0.0));
    if (bound)
        bound = insert.bind(item.creationDate().value_or(0.0));
    bindText(item.uploadedBy());
    bindText(item.groupID());
    if (!bound)
        return std::unexpected(bound.error().toError());
    return fromSQLite(insert.stepDone());
}

// Looks up the ItemID of the destination's parent before touching the item, so a parent that is
// not stored fails the move with fileAtPathNotFound and no row changed.
Status SQLitePureMetadataWriter::moveRow(const std::string& sourcePath, const std::string& destinationPath)
{
    const std::string parent = CloudPath::parent(destinationPath);
    auto lookup = m_statements.statement("entryId-for-path", kEntryIdForPath);
    if (!lookup)
        return std::unexpected(lookup.error().toError());
    if (auto bound = (*lookup)->bind(std::optional<std::string>(Unicode::lowercased(parent))); !bound)
        return std::unexpected(bound.error().toError());
    auto ids = (*lookup)->rows<std::optional<std::string>>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0); });
    if (!ids)
        return std::unexpected(ids.error().toError());
    // Tests for a missing parent row, not for a missing id: a parent row found without an ItemID
    // still lets the move go on.
    if (ids->empty())
        return std::unexpected(MetadataStorageError::fileAtPathNotFound(parent));
    auto move = m_statements.statement("move-item", kMoveItem);
    if (!move)
        return std::unexpected(move.error().toError());
    auto& update = **move;
    // The source path is bound last because it belongs to the WHERE clause; the four values before
    // it fill the SET list.
    for (const auto& value :
         {std::optional<std::string>(CloudPath::lastComponent(destinationPath)),
          std::optional<std::string>(destinationPath), std::optional<std::string>(Unicode::lowercased(destinationPath)),
          ids->front(), std::optional<std::string>(Unicode::lowercased(sourcePath))})
        if (auto bound = update.bind(value); !bound)
            return std::unexpected(bound.error().toError());
    return fromSQLite(update.stepDone());
}

// Moving "/A" to "/B/C" binds "/a", "/b/c" and "/B/C". A descendant stored as "/A/x.txt" keeps
// what starts at character 3, "/x.txt", and becomes "/B/C/x.txt", with "/b/c/x.txt" as its
// lower-cased path.
Status SQLitePureMetadataWriter::moveContents(const std::string& sourcePath, const std::string& destinationPath)
{
    auto move = m_statements.statement("move-contents", kMoveContents);
    if (!move)
        return std::unexpected(move.error().toError());
    auto& update = **move;
    for (const auto& value : {Unicode::lowercased(sourcePath), Unicode::lowercased(destinationPath), destinationPath})
        if (auto bound = update.bind(std::optional<std::string>(value)); !bound)
            return std::unexpected(bound.error().toError());
    return fromSQLite(update.stepDone());
}

Status SQLitePureMetadataWriter::insertItem(const FileSystemItem& item, bool replace)
{
    return m_metrics->timed(MetadataAction::Kind::insertItem, std::nullopt, item.path(),
                            [&] { return insertRow(item, replace); });
}

// The item must still carry its old path, which both steps use as the source. If its own row
// cannot be moved, TRY returns before any descendant is changed.
Status SQLitePureMetadataWriter::moveItem(const FileSystemItem& item, const std::string& destinationPath)
{
    TRY(m_metrics->timed(MetadataAction::Kind::moveFile, std::nullopt, item.path(),
                         [&] { return moveRow(item.path(), destinationPath); }));
    if (item.type() != FileSystemItemType::folder)
        return {};
    return m_metrics->timed(MetadataAction::Kind::moveFolder, std::nullopt, item.path(),
                            [&] { return moveContents(item.path(), destinationPath); });
}

Status SQLitePureMetadataWriter::deleteItem(const FileSystemItem& item)
{
    return m_metrics->timed(MetadataAction::Kind::deleteItem, std::nullopt, item.path(), [&] { return deleteRows(item); });
}

// Points the children of the old id at the new one. The ItemID of the folder's own row is not
// changed here.
Status SQLitePureMetadataWriter::updateEntryId(const std::string& newEntryId, const std::string& oldEntryId)
{
    auto statement = m_statements.statement("update-entryId-contents", kUpdateEntryIdContents);
    if (!statement)
        return std::unexpected(statement.error().toError());
    if (auto bound = (*statement)->bind(std::optional<std::string>(newEntryId)); !bound)
        return std::unexpected(bound.error().toError());
    if (auto bound = (*statement)->bind(std::optional<std::string>(oldEntryId)); !bound)
        return std::unexpected(bound.error().toError());
    return fromSQLite((*statement)->stepDone());
}

// Deleting a path that has no row is a success, since a DELETE that matches nothing is no error in
// SQLite.
Status SQLitePureMetadataWriter::deleteRows(const FileSystemItem& item)
{
    const std::string key = Unicode::lowercased(item.path());
    for (const auto& [name, sql] : {std::pair{"delete-item", kDeleteItem}, std::pair{"delete-contents", kDeleteContents}}) {
        // Only folders go on to the second statement. The name is made a std::string so that the
        // text is compared and not two pointers.
        if (std::string(name) == "delete-contents" && item.type() != FileSystemItemType::folder)
            break;
        auto statement = m_statements.statement(name, sql);
        if (!statement)
            return std::unexpected(statement.error().toError());
        if (auto bound = (*statement)->bind(std::optional<std::string>(key)); !bound)
            return std::unexpected(bound.error().toError());
        TRY(fromSQLite((*statement)->stepDone()));
    }
    return {};
}
