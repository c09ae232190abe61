/*
 * Runs SQL for a drive database over one SQLiteDatabase connection and turns failures into
 * statuses that carry a SQLite code and the database name. The path is settled at construction and
 * openDatabase() makes the connection; while there is none, queries, statements and transaction
 * calls answer SQLITE_MISUSE. Queries are prepared, bound through bindObject() and stepped, while
 * executeStatement() hands its text straight to sqlite3_exec. Operations that use the connection
 * take m_lock first, so threads sharing the object take turns.
 */
#include "Common/Database/OrvaneDriveDatabase.h"

#include <algorithm>

#include <sqlite3.h>

namespace {

// No name and an empty name are different cases and must stay so: the first gives ":memory:", the
// second the empty text. With directory "/data", the name "Drives.db" gives "/data/Drives.db"; an
// absolute name would replace the directory, as the path operator defines.
std::string sqlitePathFor(const std::filesystem::path& directory, const std::optional<std::string>& name)
{
    if (!name)
        return ":memory:";
    if (name->empty())
        return std::string();
    return (directory / *name).string();
}

// A layer error without a code of SQLite's (a text that holds no statement) still fails with one.
int codeOf(const SQLiteError& error) { return error.code != SQLITE_OK ? error.code : SQLITE_ERROR; }

// Joins several lambdas into one callable, so that std::visit picks the overload for the type
// held. Without the using line the inherited call operators would be ambiguous.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

// The path is built from the members because the parameters have been moved from by then. This
// relies on the header declaring the directory and the name before m_sqlitePath, since members are
// initialized in declaration order.
OrvaneDriveDatabase::OrvaneDriveDatabase(std::filesystem::path directory, std::optional<std::string> name)
    : m_databaseDirectory(std::move(directory)),
      m_databaseName(std::move(name)),
      m_sqlitePath(sqlitePathFor(m_databaseDirectory, m_databaseName))
{
}

OrvaneDriveDatabase::~OrvaneDriveDatabase() = default;

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::failure(int code, const std::string& what) const
{
    return OrvaneDriveDatabaseStatus::databaseErrorStatus(code, what);
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::openDatabase()
{
    RecursiveMutexLock lock(m_lock);
    if (m_databaseHandle)
        return {};
    auto opened = SQLiteDatabase::open(m_sqlitePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!opened)
        return failure(codeOf(opened.error()), "Cannot open database " + shownName());
    m_databaseHandle = std::move(*opened);
    return {};
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::closeDatabase()
{
    RecursiveMutexLock lock(m_lock);
    // The connection closes as a zombie when statements are still open (none outlive a query here), so
    // closing cannot fail.
    m_databaseHandle.reset();
    return {};
}

bool OrvaneDriveDatabase::isOpen() const
{
    RecursiveMutexLock lock(m_lock);
    return m_databaseHandle != nullptr;
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::executeQuery(const std::string& sql, const std::vector<Argument>& arguments,
                                                            const RowCallback& completion)
{
    RecursiveMutexLock lock(m_lock);
    const std::string what = "Cannot execute query for database: " + shownName();
    if (!m_databaseHandle)
        return failure(SQLITE_MISUSE, what);
    // Declared after the lock, so it is destroyed first: the statement is let go while m_lock is
    // still held.
    auto statement = m_databaseHandle->prepare(sql);
    if (!statement)
        return failure(codeOf(statement.error()), what);
    // The smaller of the two counts decides: three parameters and two arguments bind positions 1
    // and 2 and leave 3 as NULL, while one parameter and two arguments bind only the first. TRY
    // returns the first failed bind before any row is stepped.
    const auto parameters = static_cast<std::size_t>(std::max(0, sqlite3_bind_parameter_count((*statement)->statement())));
    for (std::size_t index = 0; index < std::min(parameters, arguments.size()); ++index)
        TRY(bindObject(arguments[index], static_cast<int>(index) + 1, **statement));
    // The callback is tested for each row rather than up front, because the statement must be
    // stepped even without one; an INSERT takes effect only by stepping.
    auto stepped = (*statement)->eachRow([&](sqlite3_stmt* row) {
        if (completion)
            completion(row);
    });
    if (!stepped)
        return failure(codeOf(stepped.error()), what);
    return {};
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::executeStatement(const std::string& sql, const RowBlock& block)
{
    RecursiveMutexLock lock(m_lock);
    const std::string what = "Cannot execute statement for database: " + shownName();
    if (!m_databaseHandle)
        return failure(SQLITE_MISUSE, what);
    // sqlite3_exec takes a plain C function, so the lambda captures nothing and receives the block
    // through the context pointer. Values arrive as text, so an integer 5 becomes "5"; when two
    // columns share a name, the later one replaces the earlier in the object.
    auto eachRow = [](void* context, int columns, char** values, char** names) -> int {
        const auto& rowBlock = *static_cast<const RowBlock*>(context);
        auto row = nlohmann::json::object();
        for (int column = 0; column < columns; ++column)
            row[names[column]] = values[column] ? nlohmann::json(values[column]) : nlohmann::json(nullptr);
        return rowBlock(row);
    };
    char* message = nullptr;
    // The plus sign turns the lambda into a function pointer, which the conditional needs to share
    // a type with nullptr. SQLite's own message is freed unread, as the status carries the text in
    // `what`. Statements that ran before a failing one are not undone unless a transaction
    // surrounds them.
    int code = sqlite3_exec(m_databaseHandle->handle(), sql.c_str(), block ? +eachRow : nullptr,
                            const_cast<RowBlock*>(&block), &message);
    sqlite3_free(message);
    if (code != SQLITE_OK)
        return failure(code, what);
    return {};
}

// Shared tail of begin, commit and rollback. The callers hold m_lock, so the test for a connection
// and its use cannot be split by a close on another thread.
OrvaneDriveDatabaseStatus OrvaneDriveDatabase::runControl(const char* sql, const std::string& what)
{
    if (!m_databaseHandle)
        return failure(SQLITE_MISUSE, what);
    if (auto ran = m_databaseHandle->execute(sql); !ran)
        return failure(codeOf(ran.error()), what);
    return {};
}

// The lock is released on return, not held until the commit. A caller whose transaction must not
// mix with other threads' statements holds databaseLock() from here to commit() or rollback(). A
// plain BEGIN is deferred, so a conflict with another connection's lock can first show at a later
// statement.
OrvaneDriveDatabaseStatus OrvaneDriveDatabase::beginTransaction()
{
    RecursiveMutexLock lock(m_lock);
    return runControl("BEGIN TRANSACTION;", "Cannot begin transaction for database " + shownName());
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::commit()
{
    RecursiveMutexLock lock(m_lock);
    return runControl("COMMIT;", "Cannot commit for database " + shownName());
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::rollback()
{
    RecursiveMutexLock lock(m_lock);
    return runControl("ROLLBACK;", "Cannot rollback for database " + shownName());
}

// The statement's bind() takes no index and fills the next position, so the index serves as a
// check. With one value bound only index 2 passes; 1 or 3 gives SQLITE_RANGE and binds nothing.
OrvaneDriveDatabaseStatus OrvaneDriveDatabase::bindObject(const Argument& value, int index, SQLiteStatement& statement)
{
    const std::string what = "Cannot bind object at index " + std::to_string(index) + " for database " + shownName();
    if (index != statement.boundParameters() + 1)
        return failure(SQLITE_RANGE, what);
    // Each alternative of Argument has a handler of its exact type, so no implicit conversion
    // decides the call; a new alternative needs a handler here. An unsigned 64-bit value above the
    // signed range turns negative: 18446744073709551615 is bound as -1.
    auto bound = std::visit(
        Overloaded{
            [&](std::monostate) { return statement.bind(std::optional<std::string>()); },
            [&](bool flag) { return statement.bind(std::int64_t(flag ? 1 : 0)); },
            [&](std::int32_t number) { return statement.bind(std::int64_t(number)); },
            [&](std::uint32_t number) { return statement.bind(std::int64_t(number)); },
            [&](std::int64_t number) { return statement.bind(number); },
            [&](std::uint64_t number) { return statement.bind(static_cast<std::int64_t>(number)); },
            [&](float number) { return statement.bind(double(number)); },
            [&](double number) { return statement.bind(number); },
            [&](const std::string& text) { return statement.bind(std::optional<std::string>(text)); },
        },
        value);
    if (!bound)
        return failure(codeOf(bound.error()), what);
    return {};
}
