// Hands each new sync-status summary to its observers, only when it differs from the previous one. The
// application shell's status item, the main tab bar and the recent-files screen observe it; the
// sync-status service feeds it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Services/SyncStatusService/OVSyncStatusInfo.h"
#include "Services/SyncStatusService/SyncStatusToken.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application (std::shared_ptr; tokens hold it weakly). Thread-safe: all methods; m_mutex
// guards the status and the observers and is never held while an observer runs. Observers run on the
// thread of the call that notifies them (registerWithBlock: its caller's).
class SyncStatusNotifier : public std::enable_shared_from_this<SyncStatusNotifier> {
public:
    using Observer = std::function<void(const OVSyncStatusInfo&)>;

    static std::shared_ptr<SyncStatusNotifier> create();

    // Calls the observer at once with the current status, then at every change, while the token lives.
    [[nodiscard]] std::unique_ptr<SyncStatusToken> registerWithBlock(Observer observer);
    // A status equal to the current one does nothing; another becomes current and reaches every observer.
    void notifyWithStatus(const OVSyncStatusInfo& status);

    OVSyncStatusInfo status() const;
    // Replaces the current status without notifying.
    void setStatus(const OVSyncStatusInfo& status);

private:
    SyncStatusNotifier();
    void unregister(const std::string& key);

    mutable Mutex m_mutex;
    OVSyncStatusInfo m_status GUARDED_BY(m_mutex);
    std::map<std::string, Observer> m_observers GUARDED_BY(m_mutex);
};
