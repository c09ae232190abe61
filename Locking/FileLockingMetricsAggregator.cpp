/*
 * Maps each action and event kind to a string literal spelled like its enumerator; the pointers
 * refer to static storage, so callers may keep them and must not free them.
 */
#include "Locking/FileLockingMetricsAggregator.h"

namespace locking {

const char* toString(LockingAction::Kind kind)
{
    switch (kind) {
    case LockingAction::Kind::lock:
        return "lock";
    case LockingAction::Kind::unlock:
        return "unlock";
    case LockingAction::Kind::query:
        return "query";
    case LockingAction::Kind::fetch:
        return "fetch";
    case LockingAction::Kind::renew:
        return "renew";
    case LockingAction::Kind::refresh:
        return "refresh";
    }
    // Standing after the switch instead of in a default label, this line leaves a compiler able to
    // warn about an enumerator without a case.
    return "unknown";
}

const char* toString(LockingEvent::Kind kind)
{
    switch (kind) {
    case LockingEvent::Kind::lockingStorageHit:
        return "lockingStorageHit";
    case LockingEvent::Kind::lockingStorageMiss:
        return "lockingStorageMiss";
    case LockingEvent::Kind::lockExpired:
        return "lockExpired";
    case LockingEvent::Kind::lockingSchedulingPaused:
        return "lockingSchedulingPaused";
    case LockingEvent::Kind::lockingSchedulingResumed:
        return "lockingSchedulingResumed";
    }
    return "unknown";
}

}  // namespace locking
