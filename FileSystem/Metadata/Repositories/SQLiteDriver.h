// Reads and writes the rows of one row-model type in the shared SQLite connection. The row model knows its
// table: it makes ready-to-step statements (all values bound) and converts to and from its entity.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CQRS/Entity.h"
#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/Repositories/SQLiteDriverError.h"

// A row model of an SQLite table for the entity type `Model`.
template <class R>
concept SQLiteObject = requires(const R& row, const typename R::Model& entity, SQLiteDatabase& database,
                                const std::string& id, sqlite3_stmt* statement, bool replace) {
    requires cqrs::EntityModel<typename R::Model>;
    { R(entity) };
    { row.toEntity() } -> std::same_as<typename R::Model>;
    { R::fromStatement(statement) } -> std::same_as<R>;
    { R::find(database, id) } -> std::same_as<SQLiteResult<std::unique_ptr<SQLiteStatement>>>;
    { R::findAll(database) } -> std::same_as<SQLiteResult<std::unique_ptr<SQLiteStatement>>>;
    { row.insert(database, replace) } -> std::same_as<SQLiteResult<std::unique_ptr<SQLiteStatement>>>;
    { row.remove(database) } -> std::same_as<SQLiteResult<std::unique_ptr<SQLiteStatement>>>;
};

// Thread-safe: as the shared connection is (opened serialized); holds no state of its own.
template <SQLiteObject R>
class SQLiteDriver {
public:
    using SQLModel = R;
    template <class T>
    using Result = std::expected<T, SQLiteDriverError>;

    // The shared connection must be opened with SQLiteDatabase::kSharedConnectionFlags.
    explicit SQLiteDriver(std::shared_ptr<SQLiteDatabase> connection) : m_connection(std::move(connection)) {}

    // Inserts the row, replacing one with the same key.
    Result<void> update(const R& row)
    {
        return stepOnce(row.insert(*m_connection, true), SQLiteDriverError::Kind::updatingFailed);
    }
    Result<void> remove(const R& row)
    {
        return stepOnce(row.remove(*m_connection), SQLiteDriverError::Kind::removingFailed);
    }
    Result<std::optional<R>> find(const std::string& id)
    {
        auto rows = read(R::find(*m_connection, id), SQLiteDriverError::Kind::queryingFailed, id);
        if (!rows)
            return std::unexpected(rows.error());
        if (rows->empty())
            return std::optional<R>();
        return std::optional<R>(std::move(rows->front()));
    }
    Result<std::vector<R>> findAll() { return read(R::findAll(*m_connection), SQLiteDriverError::Kind::fetchingFailed, {}); }

private:
    static Result<void> stepOnce(SQLiteResult<std::unique_ptr<SQLiteStatement>> statement, SQLiteDriverError::Kind kind)
    {
        if (!statement)
            return std::unexpected(SQLiteDriverError{kind, {}, statement.error()});
        if (auto stepped = (*statement)->stepDone(); !stepped)
            return std::unexpected(SQLiteDriverError{kind, {}, stepped.error()});
        return {};
    }
    static Result<std::vector<R>> read(SQLiteResult<std::unique_ptr<SQLiteStatement>> statement,
                                       SQLiteDriverError::Kind kind, const std::string& id)
    {
        if (!statement)
            return std::unexpected(SQLiteDriverError{kind, id, statement.error()});
        auto rows = (*statement)->template rows<R>([](sqlite3_stmt* row) { return R::fromStatement(row); });
        if (!rows)
            return std::unexpected(SQLiteDriverError{kind, id, rows.error()});
        return std::move(*rows);
    }

    // Set once in the constructor.
    const std::shared_ptr<SQLiteDatabase> m_connection;
};
