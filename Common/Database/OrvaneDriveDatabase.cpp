#include "Common/Database/OrvaneDriveDatabase.h"

#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"

namespace {

std::string pathToOpen(const std::filesystem::path& directory, const std::optional<std::string>& name)
{
    if (!name)
        return ":memory:";
    if (name->empty())
        return "";
    return (directory / *name).string();
}

struct ExecContext {
    const OrvaneDriveDatabase::RowBlock* block;
};

int execCallback(void* context, int columns, char** values, char** names)
{
    const auto& block = *static_cast<ExecContext*>(context)->block;
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0; i < columns; ++i) {
        if (values[i])
            row[names[i]] = std::string(values[i]);
        else
            row[names[i]] = nullptr;
    }
    return block(row);
}

}  // namespace

OrvaneDriveDatabase::OrvaneDriveDatabase(std::filesystem::path directory, std::optional<std::string> name)
    : databaseDirectory(std::move(directory)),
      databaseName(std::move(name)),
      sqlitePath(pathToOpen(databaseDirectory, databaseName))
{
}

OrvaneDriveDatabase::~OrvaneDriveDatabase()
{
    if (databaseHandle)
        sqlite3_close_v2(databaseHandle);
}

bool OrvaneDriveDatabase::isOpen() const
{
    std::lock_guard guard(m_lock);
    return databaseHandle != nullptr;
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::openDatabase()
{
    std::lock_guard guard(m_lock);
    if (databaseHandle)
        return OrvaneDriveDatabaseStatus::success();
    // One opening path for every connection of the project: it sets the busy time-out.
    auto handle = SQLiteDatabase::openHandle(sqlitePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
    if (!handle)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(handle.error().code,
                                                                      "Cannot open database " + nameForMessages());
    databaseHandle = *handle;
    return OrvaneDriveDatabaseStatus::success();
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::closeDatabase()
{
    std::lock_guard guard(m_lock);
    if (!databaseHandle)
        return OrvaneDriveDatabaseStatus::success();
    int code = sqlite3_close(databaseHandle);
    if (code != SQLITE_OK)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(code, "Cannot close database " + nameForMessages());
    databaseHandle = nullptr;
    return OrvaneDriveDatabaseStatus::success();
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::executeQuery(const std::string& sql,
                                                            const std::optional<nlohmann::json>& arguments,
                                                            const RowCallback& completion)
{
    const std::string failureMessage = "Cannot execute query for database: " + nameForMessages();
    if (!databaseHandle)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(SQLITE_MISUSE, failureMessage);
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(databaseHandle, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(code, failureMessage);
    }
    if (!statement)  // empty SQL text: nothing to run
        return OrvaneDriveDatabaseStatus::success();

    const int parameterCount = sqlite3_bind_parameter_count(statement);
    if (arguments && arguments->is_array() && parameterCount > 0) {
        const int count = std::min(parameterCount, static_cast<int>(arguments->size()));
        for (int i = 0; i < count; ++i) {
            auto status = bindObject((*arguments)[static_cast<size_t>(i)], i + 1, statement);
            if (!status.result) {
                sqlite3_finalize(statement);
                return status;
            }
        }
    }

    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        if (completion)
            completion(statement);
    }
    sqlite3_finalize(statement);
    if (code == SQLITE_DONE)
        return OrvaneDriveDatabaseStatus::success();
    return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(code, failureMessage);
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::executeQuery(const std::string& sql,
                                                            const std::optional<nlohmann::json>& arguments)
{
    return executeQuery(sql, arguments, nullptr);
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::executeQuery(const std::string& sql)
{
    return executeQuery(sql, std::nullopt, nullptr);
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::executeStatement(const std::string& sql, const RowBlock& block)
{
    const std::string failureMessage = "Cannot execute statement for database: " + nameForMessages();
    if (!databaseHandle)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(SQLITE_MISUSE, failureMessage);
    ExecContext context{&block};
    char* message = nullptr;
    int code = sqlite3_exec(databaseHandle, sql.c_str(), block ? execCallback : nullptr, block ? &context : nullptr,
                            &message);
    sqlite3_free(message);
    if (code != SQLITE_OK)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(code, failureMessage);
    return OrvaneDriveDatabaseStatus::success();
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::runTransactionStatement(const char* sql,
                                                                       const std::string& failureMessage)
{
    if (!databaseHandle)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(SQLITE_MISUSE, failureMessage);
    int code = sqlite3_exec(databaseHandle, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(code, failureMessage);
    return OrvaneDriveDatabaseStatus::success();
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::beginTransaction()
{
    return runTransactionStatement("BEGIN TRANSACTION;", "Cannot begin transaction for database " + nameForMessages());
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::commit()
{
    return runTransactionStatement("COMMIT;", "Cannot commit for database " + nameForMessages());
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::rollback()
{
    return runTransactionStatement("ROLLBACK;", "Cannot rollback for database " + nameForMessages());
}

OrvaneDriveDatabaseStatus OrvaneDriveDatabase::bindObject(const nlohmann::json& value, int index,
                                                          sqlite3_stmt* statement)
{
    int code = SQLITE_OK;
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        code = sqlite3_bind_null(statement, index);
        break;
    case nlohmann::json::value_t::boolean:
        code = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
        break;
    case nlohmann::json::value_t::number_integer:
        code = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
        break;
    case nlohmann::json::value_t::number_unsigned:
        code = sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(value.get<std::uint64_t>()));
        break;
    case nlohmann::json::value_t::number_float:
        code = sqlite3_bind_double(statement, index, value.get<double>());
        break;
    case nlohmann::json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        code = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        std::string description;
        try {
            description = value.dump();
        } catch (const nlohmann::json::exception&) {
            description = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        code = sqlite3_bind_text(statement, index, description.data(), static_cast<int>(description.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    }
    if (code != SQLITE_OK)
        return OrvaneDriveDatabaseStatus::databaseErrorStatusWithCode(
            code, "Cannot bind object at index " + std::to_string(index) + " for database " + nameForMessages());
    return OrvaneDriveDatabaseStatus::success();
}
