/*
 * Opens, configures and closes a SQLite connection and runs SQL on it. open() restricts the file's
 * mode, sets the busy time-out and registers the two text functions before anyone receives the
 * object. prepare() lends idle statements from a cache keyed by the SQL text and compiles a new
 * one otherwise, while execute() runs text directly. Transaction steps use kept statements unless
 * the connection was opened serialized for several threads.
 */
#include "Common/Database/SQLiteDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "Common/Database/SQLiteStatementCache.h"
#include "Common/Unicode/Unicode.h"

namespace {

std::string connectionMessage(sqlite3* database)
{
    const char* message = database ? sqlite3_errmsg(database) : nullptr;
    return message && *message ? std::string(message) : std::string(SQLiteError::kUnknownError);
}

// One callback serves every mapping: the mapping's address travels as SQLite's user data and is
// cast back on each call. SQL NULL stays NULL and never reaches the mapping.
void registerTextFunction(sqlite3* database, const char* name, std::string (*mapping)(std::string_view))
{
    auto call = [](sqlite3_context* context, int count, sqlite3_value** values) {
        auto map = reinterpret_cast<std::string (*)(std::string_view)>(sqlite3_user_data(context));
        if (count < 1 || sqlite3_value_type(values[0]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        int size = sqlite3_value_bytes(values[0]);
        std::string result = map(std::string_view(bytes ? bytes : "", static_cast<size_t>(size)));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must, since `result` dies when
        // the callback returns.
        sqlite3_result_text(context, result.data(), static_cast<int>(result.size()), SQLITE_TRANSIENT);
    };
    sqlite3_create_function_v2(database, name, 1, SQLITE_UTF8, reinterpret_cast<void*>(mapping), call, nullptr,
                               nullptr, nullptr);
}

// A database holds the user's data (accounts, the names of cloud files): its file is the user's alone,
// also one made before files were created private. SQLite gives the journal and write-ahead files it
// makes later the mode of the database file.
void keepPrivate(const std::string& path)
{
    // Only a regular file with some group or other permission is changed: 0644 becomes 0600, while
    // 0600 is left alone. In-memory, temporary and "file:" names are skipped because they are not
    // plain paths.
    struct stat status {};
    if (path.empty() || path == ":memory:" || path.starts_with("file:") || ::stat(path.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode) || (status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return;
    ::chmod(path.c_str(), status.st_mode & 0700);
}

std::string precomposedMapping(std::string_view text) { return Unicode::precomposed(text); }
std::string lowerMapping(std::string_view text) { return Unicode::lowercased(text); }

}  // namespace

SQLiteResult<std::unique_ptr<SQLiteDatabase>> SQLiteDatabase::open(const std::optional<std::string>& path, int flags)
{
    sqlite3* handle = nullptr;
    // Without a path the caller's flags are ignored and kMetadataFlags apply; the later test for
    // the mutex flag makes the same choice.
    int code = sqlite3_open_v2(path.value_or(":memory:").c_str(), &handle, path ? flags : kMetadataFlags, nullptr);
    if (!handle || code != SQLITE_OK) {
        // SQLite can return a handle even when opening fails. The message lives in it, so it is
        // copied before the close.
        std::string message = connectionMessage(handle);
        sqlite3_close_v2(handle);
        return std::unexpected(SQLiteError{SQLiteErrorKind::open, message, code});
    }
    // Done after opening, because a new file does not exist before that.
    if (path)
        keepPrivate(*path);
    sqlite3_busy_timeout(handle, static_cast<int>(kBusyTimeout.count()));
    registerTextFunction(handle, "precomposed_string_with_canonical_mapping", &precomposedMapping);
    registerTextFunction(handle, "apple_lower", &lowerMapping);
    // The full-mutex bit decides: kMetadataFlags (0x6) lacks it and gives true,
    // kSharedConnectionFlags (0x10006) has it and gives false.
    const bool keepsStatements = ((path ? flags : kMetadataFlags) & SQLITE_OPEN_FULLMUTEX) == 0;
    return std::unique_ptr<SQLiteDatabase>(new SQLiteDatabase(handle, keepsStatements));
}

SQLiteDatabase::SQLiteDatabase(sqlite3* database, bool keepsStatements)
    : m_database(database), m_keepsStatements(keepsStatements), m_statementCache(std::make_shared<SQLiteStatementCache>())
{
}

// Kept and idle statements go first. If one is still lent out, sqlite3_close_v2 puts off the real
// close until that statement is finalized.
SQLiteDatabase::~SQLiteDatabase()
{
    for (auto& statement : m_transactionStatements)
        statement.reset();  // finalized before the connection closes
    m_statementCache.reset();  // so are the idle ones (a statement still lent is finalized when it goes)
    sqlite3_close_v2(m_database);
}

SQLiteResult<void> SQLiteDatabase::transactionStep(TransactionStep step)
{
    // Indexed by TransactionStep, so the texts must stay in the enum's order: begin, commit,
    // rollback.
    static constexpr const char* kSQL[] = {"BEGIN IMMEDIATE TRANSACTION", "COMMIT TRANSACTION", "ROLLBACK TRANSACTION"};
    const auto index = static_cast<std::size_t>(step);
    if (!m_keepsStatements)
        return execute(kSQL[index]);
    auto& statement = m_transactionStatements[index];
    if (!statement) {
        auto prepared = prepare(kSQL[index]);
        if (!prepared)
            return execute(kSQL[index]);  // fails as the text itself would
        statement = std::move(*prepared);
    }
    auto done = statement->stepDone();
    // The arrow calls the statement's own reset, readying it for the next transaction, where a dot
    // would drop the kept statement. It runs on failure too, and the outcome is already held in
    // `done`.
    statement->reset();
    if (!done)
        return std::unexpected(SQLiteError{SQLiteErrorKind::execute, done.error().payload, done.error().code});
    return {};
}

std::string SQLiteDatabase::lastErrorMessage() const
{
    return connectionMessage(m_database);
}

SQLiteResult<void> SQLiteDatabase::execute(const std::string& sql)
{
    char* message = nullptr;
    int code = sqlite3_exec(m_database, sql.c_str(), nullptr, nullptr, &message);
    // Copied before sqlite3_free releases the buffer; the pointer is null on success.
    std::string text = message && *message ? std::string(message) : std::string(SQLiteError::kUnknownError);
    sqlite3_free(message);
    if (code != SQLITE_OK && code != SQLITE_DONE)
        return std::unexpected(SQLiteError{SQLiteErrorKind::execute, text, code});
    return {};
}

SQLiteResult<std::unique_ptr<SQLiteStatement>> SQLiteDatabase::prepare(const std::string& sql)
{
    // The cache is asked by the exact text, so texts that differ only in spacing do not share a
    // statement.
    if (auto* idle = m_statementCache->take(sql))
        return std::make_unique<SQLiteStatement>(m_database, idle, m_statementCache, sql);
    sqlite3_stmt* statement = nullptr;
    // No tail pointer is passed, so only the first statement of the text is compiled; several
    // statements in one text need execute().
    int code = sqlite3_prepare_v2(m_database, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::unexpected(SQLiteError{SQLiteErrorKind::prepare, sql, code});
    }
    // SQLite reports success with a null statement for a text of only blanks or comments, so this
    // case needs its own failure.
    if (!statement)
        return std::unexpected(SQLiteError{SQLiteErrorKind::prepare, SQLiteError::kUnknownError});
    return std::make_unique<SQLiteStatement>(m_database, statement, m_statementCache, sql);
}
