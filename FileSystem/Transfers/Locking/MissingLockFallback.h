// What a lock-status query does when the status of the path is not cached. Raw values are fixed: callers
// pass them as plain integers.
#pragma once

#include "Locking/FileLockQueryOptions.h"

enum class MissingLockFallback : int {
    refreshAndFetch = 0,           // refresh the parent folder's statuses and wait for this path's answer
    assumeUnlocked = 1,            // answer unlocked at once, ask nothing
    refreshAndAssumeUnlocked = 2,  // refresh the parent folder in the background, answer unlocked at once
};

enum class CacheValidation { check, skip };

// The engine's query options for a fallback, with skipCacheValidation added on request.
inline locking::FileLockQueryOptions queryOptions(MissingLockFallback fallback, CacheValidation validation)
{
    locking::FileLockQueryOptions options;
    switch (fallback) {
    case MissingLockFallback::refreshAndFetch:
        options.insert(locking::FileLockQueryOptions::refreshWholeDirectory());
        break;
    case MissingLockFallback::assumeUnlocked:
        options.insert(locking::FileLockQueryOptions::assumeUnlocked());
        break;
    case MissingLockFallback::refreshAndAssumeUnlocked:
        options.insert(locking::FileLockQueryOptions::refreshWholeDirectory());
        options.insert(locking::FileLockQueryOptions::assumeUnlocked());
        break;
    }
    if (validation == CacheValidation::skip)
        options.insert(locking::FileLockQueryOptions::skipCacheValidation());
    return options;
}
