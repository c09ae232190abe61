#include "FileSystem/Networking/BackendStatusObserver.h"

#include "Common/Logger/Logger.h"
#include "FileSystem/Networking/BackendSwitchingCommands.h"
#include "Platform/Identifiers/UUIDString.h"

std::shared_ptr<BackendStatusObserver> BackendStatusObserver::create(std::shared_ptr<ConnectionsHelper> connectionsHelper,
                                                                     std::shared_ptr<cqrs::DomainBuilder> networkingDomain,
                                                                     std::shared_ptr<Logger> logger)
{
    return std::shared_ptr<BackendStatusObserver>(
        new BackendStatusObserver(std::move(connectionsHelper), std::move(networkingDomain), std::move(logger)));
}

BackendStatusObserver::BackendStatusObserver(std::shared_ptr<ConnectionsHelper> connectionsHelper,
                                             std::shared_ptr<cqrs::DomainBuilder> networkingDomain,
                                             std::shared_ptr<Logger> logger)
    : m_connectionsHelper(std::move(connectionsHelper)), m_networkingDomain(std::move(networkingDomain)),
      m_logger(std::move(logger)), m_serialQueue(DispatchQueue::createSerial("com.orvane.serial." + makeUUIDString()))
{
}

BackendStatusObserver::~BackendStatusObserver()
{
    // Nothing else refers to the observer now: the timer holds it weakly.
    if (m_pingTimer)
        m_pingTimer->cancel();
    for (auto& [identifier, task] : m_runningTasks)
        if (task)
            task->cancel();
}

void BackendStatusObserver::start()
{
    std::weak_ptr<BackendStatusObserver> weak = weak_from_this();
    m_serialQueue->sync([&] {
        for (const auto& backend : m_services)
            resetOnQueue(backend->identifier());
        if (m_pingTimer)
            m_pingTimer->cancel();
        auto interval = std::chrono::duration_cast<DispatchTimer::Clock::duration>(
            m_connectionsHelper->configuration()->connectionInterval());
        m_pingTimer = DispatchTimer::create(m_serialQueue, interval, DispatchTimer::Repeat::repeating, [weak] {
            if (auto self = weak.lock())
                self->checkStatus();
        });
        m_pingTimer->resume();
        m_observerStatus = VortiqPingObserverStatus::running;
    });
}

void BackendStatusObserver::stop()
{
    m_serialQueue->sync([&] {
        for (const auto& backend : m_services)
            resetOnQueue(backend->identifier());
        if (m_pingTimer)
            m_pingTimer->cancel();
        m_pingTimer.reset();
        m_observerStatus = VortiqPingObserverStatus::stopped;
    });
}

void BackendStatusObserver::setServices(const std::vector<DiscoveredService>& services)
{
    m_serialQueue->sync([&] {
        for (const auto& service : services)
            updateOnQueue(service.status, service.backend->identifier());
        m_services.clear();
        for (const auto& service : services)
            m_services.push_back(service.backend);
        for (const auto& backend : m_services)
            resetOnQueue(backend->identifier());
    });
}

void BackendStatusObserver::checkStatus()
{
    auto check = [this] {
        std::weak_ptr<BackendStatusObserver> weak = weak_from_this();
        for (const auto& backend : m_services) {
            auto identifier = backend->identifier();
            if (auto running = m_runningTasks.find(identifier);
                running != m_runningTasks.end() && running->second &&
                running->second->state() != URLSessionTask::State::completed)
                continue;
            auto task = m_connectionsHelper->checkHealth(backend, DispatchQueue::global(), [weak, identifier](ServiceStatus status) {
                auto self = weak.lock();
                if (!self || status == ServiceStatus::undetermined)
                    return;
                self->m_serialQueue->async([weak, status, identifier] {
                    if (auto observer = weak.lock())
                        observer->updateOnQueue(status, identifier);
                });
            });
            if (task)
                m_runningTasks[identifier] = std::move(task);
            else
                m_runningTasks.erase(identifier);
        }
    };
    if (m_serialQueue->isCurrent())
        check();
    else
        m_serialQueue->sync(check);
}

VortiqPingObserverStatus BackendStatusObserver::observerStatus() const
{
    VortiqPingObserverStatus status;
    m_serialQueue->sync([&] { status = m_observerStatus; });
    return status;
}

void BackendStatusObserver::resetOnQueue(const std::string& identifier)
{
    m_servicesStatus[identifier] = ServiceStatus::undetermined;
    if (auto running = m_runningTasks.find(identifier); running != m_runningTasks.end()) {
        if (running->second)
            running->second->cancel();
        m_runningTasks.erase(running);
    }
}

void BackendStatusObserver::updateOnQueue(ServiceStatus status, const std::string& identifier)
{
    auto known = m_servicesStatus.find(identifier);
    if (known == m_servicesStatus.end() || known->second != status) {
        m_servicesStatus[identifier] = status;
        if (m_logger)
            m_logger->info("Device (" + identifier + " status is: " + toString(status) + ")");
    }
    (void)m_networkingDomain->commandDispatcher()->perform(ReportServiceStatusChangeCommand(identifier, status));
}
