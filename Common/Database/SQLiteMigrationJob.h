// The work of one migration step: SQL text (several statements allowed, run as one-shot execution) or a
// routine of the program that receives the database and may fail. Steps carry it; the migrator runs it
// inside the migration's transaction.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "Common/Database/SQLiteDatabase.h"

// Thread-safe: none; run on the migrating thread only.
class SQLiteMigrationJob {
public:
    using Routine = std::function<SQLiteResult<void>(SQLiteDatabase&)>;

    static SQLiteMigrationJob sql(std::string text) { return SQLiteMigrationJob(std::move(text)); }
    static SQLiteMigrationJob programmatic(Routine routine) { return SQLiteMigrationJob(std::move(routine)); }

    // SQL text: the failure `execute` of its first failing statement (those before it stay executed in the
    // open transaction). A routine: its own result; an empty routine does nothing.
    SQLiteResult<void> run(SQLiteDatabase& database) const
    {
        if (const auto* text = std::get_if<std::string>(&m_job))
            return database.execute(*text);
        const auto& routine = std::get<Routine>(m_job);
        return routine ? routine(database) : SQLiteResult<void>();
    }

private:
    explicit SQLiteMigrationJob(std::variant<std::string, Routine> job) : m_job(std::move(job)) {}

    // Set once in the constructor.
    std::variant<std::string, Routine> m_job;
};
