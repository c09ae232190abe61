/*
 * Turns a failed driver operation and the SQLite error beneath it into one message; only a failed
 * query also names its id.
 */
#include "FileSystem/Metadata/Repositories/SQLiteDriverError.h"

std::string SQLiteDriverError::errorDescription() const
{
    switch (kind) {
    case Kind::updatingFailed: return "Update failed: " + underlying.errorDescription();
    case Kind::removingFailed: return "Remove failed: " + underlying.errorDescription();
    case Kind::queryingFailed: return "Query for " + id + " failed: " + underlying.errorDescription();
    case Kind::fetchingFailed: return "Fetch failed: " + underlying.errorDescription();
    }
    // Reached only when kind holds none of the four enumerators.
    return underlying.errorDescription();
}
