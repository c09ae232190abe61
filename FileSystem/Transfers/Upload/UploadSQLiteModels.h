// The row models of the upload database's three tables: the statements of each table (find one, find
// all, insert or replace/ignore, remove) and the conversion of a row to and from the engine's entity.
// The three are small and used only by the upload repositories, so they share this header, with the base
// that writes their statements and row reading once from each table's list of columns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "FileSystem/Metadata/Repositories/SQLiteDriver.h"
#include "Upload/UploadRecords.h"

using SQLiteStatementResult = SQLiteResult<std::unique_ptr<SQLiteStatement>>;

// One column of an upload table: its name and the row model's member that holds it (text, optional
// text or integer).
template <typename Row, typename Member>
struct UploadSQLiteColumn {
    const char* name;
    Member Row::*member;
};

// The statements every upload table answers (find by key, find all, insert or replace/ignore, remove by
// key) and the reading of a row, from the row model's `kTableName` and `columns()`: the columns in the
// table's order, the key first. Find all answers the rows in the order they were inserted: a replace of a
// row keeps its place (it updates the row where an INSERT OR REPLACE would delete it and add it again at
// the end), so the prepared uploads read back in the order they were prepared. Value type, like its row
// models.
template <typename Row>
class UploadSQLiteRow {
public:
    static SQLiteStatementResult find(SQLiteDatabase& database, const std::string& id)
    {
        return database.prepare(selectAll() + " WHERE " + keyName() + " = ? LIMIT 1", std::optional<std::string>(id));
    }
    static SQLiteStatementResult findAll(SQLiteDatabase& database) { return database.prepare(selectAll() + " ORDER BY rowid"); }
    // The columns in order, read from a row of "SELECT *": a NULL text reads as empty, a NULL integer as 0.
    static Row fromStatement(sqlite3_stmt* statement)
    {
        Row row;
        int index = 0;
        std::apply([&](const auto&... column) { (read(statement, index++, row.*(column.member)), ...); }, Row::columns());
        return row;
    }
    SQLiteStatementResult insert(SQLiteDatabase& database, bool replace) const
    {
        std::string names;
        std::string marks;
        std::string updates;  // every column but the key takes the new value
        std::apply(
            [&](const auto&... column) {
                ((names += (names.empty() ? "" : ", ") + std::string(column.name),
                  marks += marks.empty() ? "?" : ", ?",
                  updates += column.name == keyName() ? std::string()
                                                      : (updates.empty() ? "" : ", ") + std::string(column.name) +
                                                            " = excluded." + column.name),
                 ...);
            },
            Row::columns());
        const std::string into = std::string(" INTO ") + Row::kTableName + " (" + names + ") VALUES (" + marks + ")";
        const std::string sql = replace ? "INSERT" + into + " ON CONFLICT(" + keyName() + ") DO UPDATE SET " + updates
                                        : "INSERT or IGNORE" + into;
        return std::apply([&](const auto&... column) { return database.prepare(sql, bound(self().*(column.member))...); },
                          Row::columns());
    }
    SQLiteStatementResult remove(SQLiteDatabase& database) const
    {
        return database.prepare(std::string("DELETE FROM ") + Row::kTableName + " WHERE " + keyName() + " = ?",
                                bound(self().*(std::get<0>(Row::columns()).member)));
    }

private:
    const Row& self() const { return static_cast<const Row&>(*this); }
    static std::string selectAll() { return std::string("SELECT * FROM ") + Row::kTableName; }
    static std::string keyName() { return std::get<0>(Row::columns()).name; }

    static void read(sqlite3_stmt* statement, int index, std::string& value)
    {
        value = SQLiteStatement::text(statement, index).value_or("");
    }
    static void read(sqlite3_stmt* statement, int index, std::optional<std::string>& value)
    {
        value = SQLiteStatement::text(statement, index);
    }
    static void read(sqlite3_stmt* statement, int index, std::int64_t& value)
    {
        value = SQLiteStatement::integer(statement, index).value_or(0);
    }
    static std::optional<std::string> bound(const std::string& value) { return value; }
    static const std::optional<std::string>& bound(const std::optional<std::string>& value) { return value; }
    static std::int64_t bound(std::int64_t value) { return value; }
};

// "PreparedUploads": uuid, cloudPath, versionPath, status, modifiedDate, fileSize, fileType, entryId,
// groupId, chunkedSession (the session of a chunked upload under way as JSON text, NULL when none).
class PreparedUploadsSQLiteModel : public UploadSQLiteRow<PreparedUploadsSQLiteModel> {
public:
    static constexpr const char* kTableName = "PreparedUploads";
    using Model = upload::PreparedUpload;

    explicit PreparedUploadsSQLiteModel(const upload::PreparedUpload& entity);
    upload::PreparedUpload toEntity() const;
    static constexpr auto columns();

    std::string id;
    std::string cloudPath;
    std::string versionPath;
    std::string modifiedDate;
    std::int64_t fileSize = 0;
    std::string fileType;
    std::string status;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    std::optional<std::string> chunkedSession;

private:
    friend class UploadSQLiteRow<PreparedUploadsSQLiteModel>;
    PreparedUploadsSQLiteModel() = default;
};

// "RecentlyUploaded": lowercasedPath, path, entryId, timestamp.
class RecentlyUploadedSQLiteModel : public UploadSQLiteRow<RecentlyUploadedSQLiteModel> {
public:
    static constexpr const char* kTableName = "RecentlyUploaded";
    using Model = upload::RecentUpload;

    explicit RecentlyUploadedSQLiteModel(const upload::RecentUpload& entity);
    upload::RecentUpload toEntity() const;
    static constexpr auto columns();

    std::string lowercasedPath;
    std::string path;
    std::string entryId;
    std::string timestamp;

private:
    friend class UploadSQLiteRow<RecentlyUploadedSQLiteModel>;
    RecentlyUploadedSQLiteModel() = default;
};

// "SkippedFiles": lowercasedPath, path, reason, timestamp.
class SkippedFilesSQLiteModel : public UploadSQLiteRow<SkippedFilesSQLiteModel> {
public:
    static constexpr const char* kTableName = "SkippedFiles";
    using Model = upload::SkippedFile;

    explicit SkippedFilesSQLiteModel(const upload::SkippedFile& entity);
    upload::SkippedFile toEntity() const;
    static constexpr auto columns();

    std::string lowercasedPath;
    std::string path;
    std::string reason;
    std::string timestamp;

private:
    friend class UploadSQLiteRow<SkippedFilesSQLiteModel>;
    SkippedFilesSQLiteModel() = default;
};

constexpr auto PreparedUploadsSQLiteModel::columns()
{
    using Row = PreparedUploadsSQLiteModel;
    return std::tuple{UploadSQLiteColumn<Row, std::string>{"uuid", &Row::id},
                      UploadSQLiteColumn<Row, std::string>{"cloudPath", &Row::cloudPath},
                      UploadSQLiteColumn<Row, std::string>{"versionPath", &Row::versionPath},
                      UploadSQLiteColumn<Row, std::string>{"status", &Row::status},
                      UploadSQLiteColumn<Row, std::string>{"modifiedDate", &Row::modifiedDate},
                      UploadSQLiteColumn<Row, std::int64_t>{"fileSize", &Row::fileSize},
                      UploadSQLiteColumn<Row, std::string>{"fileType", &Row::fileType},
                      UploadSQLiteColumn<Row, std::optional<std::string>>{"entryId", &Row::entryId},
                      UploadSQLiteColumn<Row, std::optional<std::string>>{"groupId", &Row::groupId},
                      UploadSQLiteColumn<Row, std::optional<std::string>>{"chunkedSession", &Row::chunkedSession}};
}

constexpr auto RecentlyUploadedSQLiteModel::columns()
{
    using Row = RecentlyUploadedSQLiteModel;
    return std::tuple{UploadSQLiteColumn<Row, std::string>{"lowercasedPath", &Row::lowercasedPath},
                      UploadSQLiteColumn<Row, std::string>{"path", &Row::path},
                      UploadSQLiteColumn<Row, std::string>{"entryId", &Row::entryId},
                      UploadSQLiteColumn<Row, std::string>{"timestamp", &Row::timestamp}};
}

constexpr auto SkippedFilesSQLiteModel::columns()
{
    using Row = SkippedFilesSQLiteModel;
    return std::tuple{UploadSQLiteColumn<Row, std::string>{"lowercasedPath", &Row::lowercasedPath},
                      UploadSQLiteColumn<Row, std::string>{"path", &Row::path},
                      UploadSQLiteColumn<Row, std::string>{"reason", &Row::reason},
                      UploadSQLiteColumn<Row, std::string>{"timestamp", &Row::timestamp}};
}
