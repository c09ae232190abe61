/*
 * Assembles the gateway from the inside out: tuning values, then the request executor over the
 * backend, then the engine that owns both roles, then the wrapper that callers receive.
 */
#include "FileSystem/Transfers/Locking/OVLockingGatewayBuilder.h"

std::shared_ptr<OVLockingGateway> OVLockingGatewayBuilder::lockingGateway(
    const std::string& userId, std::shared_ptr<OVBackendService> backend,
    LockingRequestExecutor::ProcessesProvider processesProvider,
    std::shared_ptr<locking::FileLocksStorageListener> storageListener, std::shared_ptr<locking::FileLockingLogger> logger,
    bool connectionAvailable, locking::FileLockingEnvironment environment, locking::Seconds debounceTime,
    std::shared_ptr<locking::FileLockingMetricsAggregator> metricsAggregator)
{
    // The arguments are positional and five of them share the type Seconds, so a swapped pair
    // would still compile. Only the debounce time comes from the caller.
    locking::FileLockingGatewayConfiguration configuration(5, locking::Seconds(10), locking::Seconds(90), debounceTime,
                                                           locking::Seconds(0), locking::Seconds(10));
    auto executor = std::make_shared<LockingRequestExecutor>(userId, std::move(backend),
                                                             LockingRequestExecutor::kDaemonLockTimeout,
                                                             std::move(processesProvider), nullptr);
    auto engine = locking::FileLockingGateway::create(std::move(executor), configuration, std::move(storageListener),
                                                      std::move(logger), std::move(metricsAggregator), std::move(environment));
    // The connection state goes to the wrapper alone, whose constructor resumes the engine when it
    // is true.
    return std::make_shared<OVLockingGateway>(userId, std::move(engine), connectionAvailable);
}
