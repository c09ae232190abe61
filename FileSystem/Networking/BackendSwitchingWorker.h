// The worker of the backend switching domain: checks the health of a backend the user asked for, then
// asks the aggregate to stick to it (usable) or reports the failed switch and the status it found.
#pragma once

#include <memory>

#include "CQRS/Worker.h"
#include "FileSystem/Networking/ConnectionsHelper.h"
#include "FileSystem/Networking/DiscoveredServicesProvider.h"

// Thread-safe: handle returns at once; the check and the commands that follow run on the global queue.
// It never completes, so its pool keeps it for the life of the domain.
class BackendSwitchingWorker final : public cqrs::Worker {
public:
    BackendSwitchingWorker(std::shared_ptr<ConnectionsHelper> connectionsHelper,
                           std::shared_ptr<DiscoveredServicesProvider> discoveredServicesProvider);

    // Handles TrySwitchBackendCommand; other commands are ignored.
    void handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<ConnectionsHelper> m_connectionsHelper;
    const std::shared_ptr<DiscoveredServicesProvider> m_discoveredServicesProvider;
};
