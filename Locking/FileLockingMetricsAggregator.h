// What the locking engine reports to its host's optional metrics aggregator: timed actions (each with a
// marker collected once with its outcome) and one-off events.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"

namespace locking {

// A timed operation of the engine and the cloud path it concerns.
struct LockingAction {
    enum class Kind { lock, unlock, query, fetch, renew, refresh };
    Kind kind;
    std::string path;
};

const char* toString(LockingAction::Kind kind);

// A counted occurrence; `path` is empty for the two scheduling events.
struct LockingEvent {
    enum class Kind { lockingStorageHit, lockingStorageMiss, lockExpired, lockingSchedulingPaused, lockingSchedulingResumed };
    Kind kind;
    std::string path;
};

const char* toString(LockingEvent::Kind kind);

// How a timed action ended: success, or failure with an error (the engine always passes one).
struct ActionStatus {
    bool succeeded = true;
    std::optional<Error> error;
    static ActionStatus success() { return {true, std::nullopt}; }
    static ActionStatus failure(std::optional<Error> error) { return {false, std::move(error)}; }
};

// The handle of one timed action, made by the aggregator; the engine calls onCollect exactly once.
struct ActionMarker {
    std::function<void(const ActionStatus&)> onCollect;
};

// Implemented by the host. Thread-safe: both methods may be called from any thread at once; a marker may be
// collected on another thread than the one that made it.
class FileLockingMetricsAggregator {
public:
    virtual ~FileLockingMetricsAggregator() = default;
    // Called when an action begins.
    virtual ActionMarker startAction(const LockingAction& action) = 0;
    // Called when the event occurs.
    virtual void report(const LockingEvent& event) = 0;
};

}  // namespace locking
