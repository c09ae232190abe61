// The test harness's lock statuses: the test scenario's co-editing locks, a file's full local
// path (the drive's mount point joined with its path in the drive) to the lock another party holds on it
// ({"owner": {"id", "firstName", "lastName", "email"}, "collaboration": {"appId", "integrationIds"}}). A
// path not listed, in other letter case too, is not locked.
#pragma once

#include <map>
#include <string>

#include "Components/Locking/OVLockStatusFetcher.h"

class Scenario;

// Thread-safe: all methods (the locks are read once, when made).
class LockStatusFetcherMock final : public OVLockStatusFetcher {
public:
    explicit LockStatusFetcherMock(const Scenario& scenario);
    // Answers before it returns, on the calling thread, never with an error.
    void fetchFileLockFor(const Drive& drive, const std::string& path, Completion completion) override;

private:
    // Set once in the constructor.
    std::map<std::string, OVRemoteFileLock> m_locks;
};
