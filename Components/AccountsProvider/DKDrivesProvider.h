// A live view of the configured drives for the windows, the command-line tool and the services: the
// loaded and pending drives, and observers told when the set or the state of the drives changes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Models/Drive.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/PendingDrive.h"
#include "Platform/Dispatch/Mutex.h"

class DKDrivesService;

// Ends one observation when invalidated (or destroyed); refers to the provider weakly.
class DrivesObservationToken {
public:
    explicit DrivesObservationToken(std::function<void()> invalidation) : m_invalidation(std::move(invalidation)) {}
    ~DrivesObservationToken() { invalidate(); }
    void invalidate()
    {
        if (auto invalidation = std::exchange(m_invalidation, nullptr))
            invalidation();
    }

private:
    // Guarded by the owner's thread (one user).
    std::function<void()> m_invalidation;
};

// One row of the drives table: a loaded drive or a pending one.
struct DrivesTableRow {
    std::shared_ptr<Drive> drive;
    std::shared_ptr<const PendingDrive> pendingDrive;
};

// Owner: the application (std::shared_ptr). Thread-safe: all methods; events, observers and the refresh
// handler run on the events queue (the main queue in the application). m_mutex guards the observers and
// the refresh handler and is never held while they are called.
class DKDrivesProvider : public OVEventListener, public std::enable_shared_from_this<DKDrivesProvider> {
public:
    using Observer = std::function<void(const std::vector<std::shared_ptr<Drive>>& configuredDrives)>;

    static std::shared_ptr<DKDrivesProvider> create(std::shared_ptr<DKDrivesService> drivesService,
                                                    std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
                                                    DispatchQueuePtr eventsQueue);

    std::vector<std::shared_ptr<Drive>> configuredDrives() const;
    std::vector<std::shared_ptr<Drive>> mountedDrives() const;
    [[nodiscard]] std::unique_ptr<DrivesObservationToken> observe(Observer observer);
    // The table data: all loaded drives, then all pending drives; called at once on the caller's thread.
    void loadWithPage(const std::function<void(const std::vector<DrivesTableRow>&)>& completion) const;
    // Told to reload the table (the table view's refresh notifier).
    void setRefreshHandler(std::function<void()> handler);

    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    explicit DKDrivesProvider(std::shared_ptr<DKDrivesService> drivesService);
    void notifyRefresh();

    // Set once in the constructor.
    const std::shared_ptr<DKDrivesService> m_drivesService;
    mutable Mutex m_mutex;
    std::map<std::string, Observer> m_observers GUARDED_BY(m_mutex);
    std::uint64_t m_nextObserver GUARDED_BY(m_mutex) = 0;
    std::function<void()> m_refreshHandler;
};
