// Builds the daemon's locking gateway: the engine with the daemon's fixed tuning (5 retries, renewal every
// 10 s with a 90 s margin, 5 s debounce, no refresh delay, 10 s cache), its request executor over the
// backend dispatcher and the given storage listener.
#pragma once

#include <memory>
#include <string>

#include "Components/Locking/LockingRequestExecutor.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"

class OVLockingGatewayBuilder {
public:
    // backend: the daemon's backend dispatcher. storageListener: the lock-status forwarder (may be null).
    // environment: the engine's clock and queues (tests); empty members take the defaults.
    static std::shared_ptr<OVLockingGateway> lockingGateway(const std::string& userId, std::shared_ptr<OVBackendService> backend,
                                                            LockingRequestExecutor::ProcessesProvider processesProvider,
                                                            std::shared_ptr<locking::FileLocksStorageListener> storageListener,
                                                            std::shared_ptr<locking::FileLockingLogger> logger,
                                                            bool connectionAvailable,
                                                            locking::FileLockingEnvironment environment = {},
                                                            locking::Seconds debounceTime = locking::Seconds(5),
                                                            std::shared_ptr<locking::FileLockingMetricsAggregator> metricsAggregator = nullptr);
};
