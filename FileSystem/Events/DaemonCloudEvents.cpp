/*
 * Keeps an event manager that exists only between start() and stop(), while the Finder updater
 * lives as long as the object itself, so the volume link can be handed out before start(). The
 * forwarding methods take a copy of the shared pointer through manager() and call it with m_mutex
 * released, so a concurrent stop() can't destroy the manager in the middle of a call. Without a
 * manager a forwarded call does nothing.
 */
#include "FileSystem/Events/DaemonCloudEvents.h"

#include "Platform/FUSE/GMUserFileSystem.h"

DaemonCloudEvents::DaemonCloudEvents(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)), m_finderUpdater(FinderUpdater::create(m_dependencies.cloudStartPath))
{
    // An events API passed in by the caller wins over the web one. m_webEvents owns the object
    // built here and the dependency only borrows it; with neither API, start() builds nothing.
    if (!m_dependencies.eventServiceAPI && m_dependencies.webAPI) {
        m_webEvents = std::make_unique<CloudEventsWebAPI>(*m_dependencies.webAPI);
        m_dependencies.eventServiceAPI = m_webEvents.get();
    }
}

DaemonCloudEvents::~DaemonCloudEvents()
{
    stop();
}

void DaemonCloudEvents::start()
{
    const bool online = !m_dependencies.isOnline || m_dependencies.isOnline();  // asked before the lock
    MutexLock lock(m_mutex);
    // A second start() leaves the running manager alone. The dependencies are copied below, not
    // moved, so start() can build a new manager after stop().
    if (m_manager || !m_dependencies.eventServiceAPI)
        return;
    FileSystemREDEventManager::Dependencies managerDependencies;
    managerDependencies.clearCacheForPath = m_dependencies.clearCacheForPath;
    managerDependencies.api = m_dependencies.eventServiceAPI;
    managerDependencies.finderUpdater = m_finderUpdater;
    managerDependencies.pathDeleteContainer = m_dependencies.pathDeleteContainer;
    managerDependencies.currentAccount = m_dependencies.currentAccount;
    managerDependencies.batchTiming = m_dependencies.batchTiming;
    managerDependencies.refreshAfterEvent = m_dependencies.refreshAfterEvent;
    auto& watcher = managerDependencies.watcherOptions;
    watcher.isConnected = online;
    watcher.userAgent = m_dependencies.userAgent;
    watcher.socketOptions = m_dependencies.socketOptions;
    watcher.reconnect = m_dependencies.reconnect;
    watcher.finderRefreshDelay = m_dependencies.finderRefreshDelay;
    m_manager = FileSystemREDEventManager::create(std::move(managerDependencies));
}

void DaemonCloudEvents::stop()
{
    std::shared_ptr<FileSystemREDEventManager> manager;
    {
        MutexLock lock(m_mutex);
        // Taken out under the lock but stopped outside it: stopping waits for a running batch, and
        // the forwarding methods would block for that long. A repeated stop(), such as the
        // destructor's, finds null here.
        manager = std::exchange(m_manager, nullptr);
    }
    // Waits for an invalidation in progress; updates still queued then find no target and end.
    m_finderUpdater->setUserFileSystem(nullptr);
    if (manager)
        manager->stop();
}

std::shared_ptr<FileSystemREDEventManager> DaemonCloudEvents::manager() const
{
    MutexLock lock(m_mutex);
    return m_manager;
}

std::function<void(GMUserFileSystem*)> DaemonCloudEvents::userFileSystemLink()
{
    // Captures the updater rather than this, so the link stays callable after this object is gone.
    return [updater = m_finderUpdater](GMUserFileSystem* userFileSystem) { updater->setUserFileSystem(userFileSystem); };
}

bool DaemonCloudEvents::handleObservationCommand(const std::string& path)
{
    auto current = manager();
    return current && current->handleREDEvent(path);
}

void DaemonCloudEvents::stopObservingAllPaths(const std::string& path)
{
    if (auto current = manager())
        current->stopObservingAllPaths(path);
}

void DaemonCloudEvents::willRefreshDirectoryAtPath(const std::string& path)
{
    if (auto current = manager())
        current->willRefreshDirectoryAtPath(path);
}

void DaemonCloudEvents::setSubscribedPaths(std::vector<std::string> subscribedPaths)
{
    if (auto current = manager())
        current->eventWatcher().setSubscribedPaths(std::move(subscribedPaths));
}

void DaemonCloudEvents::setRedEnabled(bool redEnabled)
{
    if (auto current = manager())
        current->eventWatcher().setRedEnabled(redEnabled);
}

void DaemonCloudEvents::accountChanged()
{
    auto current = manager();
    if (current && m_dependencies.currentAccount)
        current->eventWatcher().setAccount(m_dependencies.currentAccount());
}

void DaemonCloudEvents::connectivityChanged(bool online)
{
    if (auto current = manager())
        current->eventWatcher().connectivityChanged(online);
}
