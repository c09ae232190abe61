/*
 * Runs the discovery cycle and owns its on/off state. Switching on checks the cloud's health once,
 * then arms a repeating timer and runs the first refresh; switching off stops the timer and
 * refreshes with the cloud alone. Each refresh passes its list through backends(), the health step
 * and the latency step to handleResult(), which updates the services store before it queues the
 * listeners. State changes go through m_serialQueue, while m_mutex guards the fields and is
 * released before other objects are called.
 */
#include "FileSystem/Networking/VortiqServiceDiscovery.h"

#include "Common/Logger/GeneralActionsLogger.h"
#include "Common/Logger/Logger.h"

std::shared_ptr<VortiqServiceDiscovery> VortiqServiceDiscovery::create(Collaborators collaborators)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required,
    // since refresh() calls shared_from_this().
    return std::shared_ptr<VortiqServiceDiscovery>(new VortiqServiceDiscovery(std::move(collaborators)));
}

// m_collaborators is declared first and so is ready for the later initialisers, which must read it
// and not the moved-from parameter. m_serialQueue is declared last, so the steps that need it are
// built in the body.
VortiqServiceDiscovery::VortiqServiceDiscovery(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_connectionsHelper(std::make_shared<ConnectionsHelper>(m_collaborators.connectivityConfiguration,
                                                              VortiqVersionValidator(), m_collaborators.logger)),
      m_serialQueue(DispatchQueue::createSerial("com.orvane.networking.backends.discovery.serial"))
{
    m_healthStep = std::make_shared<HealthCheck>(
        m_collaborators.logger, m_serialQueue, m_collaborators.callbackQueue, m_connectionsHelper);
    m_measureLatencyStep =
        std::make_shared<MeasureLatency>(m_collaborators.logger, m_serialQueue, m_connectionsHelper);
    m_configureDevicesStep = std::make_shared<ConfigureDevices>(
        m_collaborators.logger, m_collaborators.headers, m_collaborators.backendFactory);
    m_loadLocalDevices =
        std::make_shared<LoadLocalDevices>(m_collaborators.logger, m_collaborators.devicesRepository);
}

VortiqServiceDiscovery::~VortiqServiceDiscovery()
{
    std::shared_ptr<DispatchTimer> timer;
    {
        MutexLock lock(m_mutex);
        // Taken out under the lock and cancelled after it. The timer's handler holds only a weak
        // pointer, so it does not delay this destructor.
        timer = std::move(m_discoveryTimer);
    }
    if (timer)
        timer->cancel();
}

void VortiqServiceDiscovery::setDevicesObserver(std::weak_ptr<DevicesObserver> observer)
{
    MutexLock lock(m_mutex);
    m_devicesObserver = std::move(observer);
}

void VortiqServiceDiscovery::registerListener(Listener listener, FailureListener failure)
{
    MutexLock lock(m_mutex);
    m_listeners.emplace_back(std::move(listener), std::move(failure));
}

bool VortiqServiceDiscovery::enabled() const
{
    MutexLock lock(m_mutex);
    return m_enabled;
}

VortiqServiceDiscoveryStatus VortiqServiceDiscovery::status() const
{
    MutexLock lock(m_mutex);
    return m_status;
}

void VortiqServiceDiscovery::setEnabled(bool enabled)
{
    {
        MutexLock lock(m_mutex);
        // Setting the same value again neither restarts nor refreshes. The lock ends with this
        // block because updateState() takes m_mutex again through enabled() and status().
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
    }
    updateState();
}

void VortiqServiceDiscovery::updateState()
{
    bool enabled = this->enabled();
    auto status = this->status();
    if (!enabled) {
        if (status == VortiqServiceDiscoveryStatus::running || status == VortiqServiceDiscoveryStatus::starting) {
            // Stopping comes first and is waited for. m_enabled is already false, so the refresh
            // that follows yields the cloud alone and replaces the appliances in the services
            // store.
            m_serialQueue->sync([this] { stop(); });
            refresh(nullptr);
        }
        return;
    }
    if (status == VortiqServiceDiscoveryStatus::stopped)
        m_serialQueue->sync([this] { start(); });
}

void VortiqServiceDiscovery::start()
{
    if (status() != VortiqServiceDiscoveryStatus::stopped)
        return;
    const auto& logger = m_collaborators.logger;
    if (!enabled()) {
        if (logger)
            logger->info("Service discovery is disabled");
        return;
    }
    if (logger)
        logger->info("Service discovery started");
    GeneralActionsLogger::app("Vortiq Discovery started");
    {
        MutexLock lock(m_mutex);
        m_status = VortiqServiceDiscoveryStatus::starting;
    }
    std::weak_ptr<VortiqServiceDiscovery> weak = weak_from_this();
    // The answer is asked for on the global queue because the callback ends with a sync onto
    // m_serialQueue, which would deadlock if it ran on that queue.
    m_connectionsHelper->checkHealth(m_collaborators.backend, DispatchQueue::global(), [weak](ServiceStatus status) {
        auto self = weak.lock();
        if (!self)
            return;
        {
            MutexLock lock(self->m_mutex);
            // Stands in for the cloud's status in backends() until the services store has one. It
            // must be set before the periodic discovery begins, whose first refresh reads it.
            self->m_initialCloudAvailability = status == ServiceStatus::online;
        }
        self->m_serialQueue->sync([&] { self->beginPeriodicDiscovery(); });
    });
}

void VortiqServiceDiscovery::beginPeriodicDiscovery()
{
    std::shared_ptr<DispatchTimer> previous;
    {
        MutexLock lock(m_mutex);
        // A stop() during the health check leaves the status stopped, so the late answer starts
        // nothing. After a quick stop and start two answers may arrive: the first moves starting
        // to running, the second finds running and returns.
        if (m_status != VortiqServiceDiscoveryStatus::starting)
            return;
        m_status = VortiqServiceDiscoveryStatus::running;
        // stop() cancels its timer but leaves it in the field, so a restart finds the old one
        // here.
        previous = std::move(m_discoveryTimer);
    }
    if (previous)
        previous->cancel();
    std::weak_ptr<VortiqServiceDiscovery> weak = weak_from_this();
    auto interval = std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_collaborators.discoveryInterval);
    // The object owns the timer, so a strong capture in the handler would keep both alive for
    // good.
    auto timer = DispatchTimer::create(DispatchQueue::global(), interval, DispatchTimer::Repeat::repeating, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // A tick without a connection is dropped and leaves the last result in place. Without a
        // check the connection is taken as present. Direct calls to refresh() do not pass this
        // test.
        if (self->m_collaborators.hasInternetConnection && !self->m_collaborators.hasInternetConnection()) {
            if (self->m_collaborators.logger)
                self->m_collaborators.logger->info("Skipping discovery due to lack of connection");
            return;
        }
        self->refresh(nullptr);
    });
    {
        MutexLock lock(m_mutex);
        m_discoveryTimer = timer;
    }
    // Resumed only once it is stored, so that stop() can find it. The direct refresh gives a first
    // result without waiting for a tick, which by default comes every 900 seconds.
    timer->resume();
    refresh(nullptr);
}

void VortiqServiceDiscovery::stop()
{
    std::shared_ptr<DispatchTimer> timer;
    {
        MutexLock lock(m_mutex);
        if (m_status != VortiqServiceDiscoveryStatus::running && m_status != VortiqServiceDiscoveryStatus::starting)
            return;
        m_status = VortiqServiceDiscoveryStatus::stopped;
        timer = m_discoveryTimer;
    }
    if (m_collaborators.logger)
        m_collaborators.logger->info("Service discovery stopped");
    GeneralActionsLogger::app("Vortiq Discovery stopped");
    if (timer)
        timer->cancel();
}

void VortiqServiceDiscovery::backends(std::function<void(Expected<std::vector<Backend>>)> completion)
{
    const auto& cloud = m_collaborators.backend;
    if (!enabled()) {
        completion(std::vector<Backend>{cloud});
        return;
    }
    // Captures this without owning it; the completion that refresh() passes holds the shared
    // pointer that keeps the object alive.
    auto configured = [this, cloud, completion](Expected<std::vector<VortiqDevice>> devices) {
        if (!devices) {
            completion(std::unexpected(devices.error()));
            return;
        }
        auto backends = m_configureDevicesStep->perform(*devices);
        // The cloud is added last, so a successful list is never empty, even with no appliances.
        // If the devices cannot be obtained, the error ends the run instead.
        backends.push_back(cloud);
        completion(std::move(backends));
    };
    auto cloudStatus = m_collaborators.discoveredServicesProvider->statusForService(cloud->identifier());
    bool initiallyOnline;
    std::weak_ptr<DevicesObserver> observer;
    {
        MutexLock lock(m_mutex);
        initiallyOnline = m_initialCloudAvailability;
        observer = m_devicesObserver;
    }
    const auto& logger = m_collaborators.logger;
    // An undetermined status falls back on the health check made at start: undetermined and
    // initially online asks the cloud, undetermined and initially not online reads the stored
    // devices. Once a status is known, the initial answer no longer counts.
    if (cloudStatus == ServiceStatus::online || (cloudStatus == ServiceStatus::undetermined && initiallyOnline)) {
        if (logger)
            logger->debug("Discovering backends (call to CFS)");
        DiscoverDevices(cloud, logger, observer, m_collaborators.adapters).perform(configured);
        return;
    }
    if (logger)
        logger->debug("Loading stored backends from repository");
    // The callback refers to configured by reference, so it must run before perform() returns.
    m_loadLocalDevices->perform([&](Expected<std::vector<OVVortiqDevice>> stored) {
        if (!stored) {
            configured(std::unexpected(stored.error()));
            return;
        }
        std::vector<VortiqDevice> devices;
        for (const auto& device : *stored)
            devices.push_back(*device);
        configured(std::move(devices));
    });
}

void VortiqServiceDiscovery::refresh(std::function<void(bool success)> completion)
{
    // Taken before any work, so listeners get the time the run began, not when it ended.
    auto startDate = std::chrono::system_clock::now();
    auto self = shared_from_this();  // a run keeps the discovery until its result
    backends([self, startDate, completion](Expected<std::vector<Backend>> backends) {
        if (!backends) {
            self->handleResult(std::unexpected(backends.error()), startDate, completion);
            return;
        }
        self->m_healthStep->perform(*backends, [self, startDate, completion](std::vector<DiscoveredService> checked) {
            self->m_measureLatencyStep->perform(std::move(checked),
                                                [self, startDate, completion](std::vector<DiscoveredService> measured) {
                                                    self->handleResult(std::move(measured), startDate, completion);
                                                });
        });
    });
}

void VortiqServiceDiscovery::handleResult(Expected<std::vector<DiscoveredService>> result,
                                          std::chrono::system_clock::time_point startDate,
                                          const std::function<void(bool)>& completion)
{
    std::vector<std::pair<Listener, FailureListener>> listeners;
    {
        MutexLock lock(m_mutex);
        // Copied so that no listener runs under the lock and one may register another. A listener
        // added after this point first hears of the next run.
        listeners = m_listeners;
    }
    // Updated before the callbacks are queued, so listeners find this result already stored. A
    // failed run leaves the previous services untouched.
    if (result)
        m_collaborators.discoveredServicesProvider->updateWithServices(*result);
    m_collaborators.callbackQueue->async([listeners, result, startDate, completion] {
        for (const auto& [listener, failure] : listeners) {
            if (result && listener)
                listener(*result, startDate);
            else if (!result && failure)
                failure(result.error());
        }
        // Called after the listeners, and also on failure, with false.
        if (completion)
            completion(result.has_value());
    });
}
