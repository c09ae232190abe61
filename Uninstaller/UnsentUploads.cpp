/*
 * Counts rows of prepared uploads in the databases found below a folder. count() walks the tree
 * within limits on depth and entries, and preparedUploads() opens each match read-only and adds
 * its row count, or 0 when anything fails.
 */
#include "Uninstaller/UnsentUploads.h"

#include <sqlite3.h>

namespace {
std::size_t preparedUploads(const std::filesystem::path& database)
{
    sqlite3* connection = nullptr;
    std::string uri = "file:" + database.string() + "?mode=ro";
    std::size_t count = 0;
    if (sqlite3_open_v2(uri.c_str(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr) ==
        SQLITE_OK) {
        // A database locked by a running writer is retried for up to two seconds before it counts
        // as 0.
        sqlite3_busy_timeout(connection, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, "SELECT COUNT(*) FROM PreparedUploads", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = static_cast<std::size_t>(sqlite3_column_int64(statement, 0));
        // Must come before the close, which refuses while a statement is open; both accept null.
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return count;
}
}  // namespace

std::size_t UnsentUploads::count(const std::filesystem::path& folder)
{
    std::size_t total = 0;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, std::filesystem::directory_options::skip_permission_denied, error);
    constexpr std::size_t kMaxEntries = 100'000;  // a bounded look, however large the data grew
    std::size_t seen = 0;
    // A missing folder sets `error` at construction and gives 0; a failing step ends the walk with
    // the total so far.
    for (; !error && walk != std::filesystem::recursive_directory_iterator() && seen++ < kMaxEntries; walk.increment(error)) {
        // Entries directly in `folder` have depth 0, so folders at depth 8 are not entered.
        if (walk.depth() >= kMaxDepth)
            walk.disable_recursion_pending();
        // is_regular_file() follows links, hence the second test.
        if (walk->path().filename() == kDatabaseName && walk->is_regular_file(error) && !walk->is_symlink(error))
            total += preparedUploads(walk->path());
    }
    return total;
}
