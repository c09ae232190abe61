// The application-wide services the screens of the main user interface work with; built once by the
// application shell (or the test harness over its mocks) and shared with every flow.
#pragma once

#include <memory>

class OVLaunchContext;
class OVConnectionMonitorProtocol;
class OVSyncStatusNotifierProtocol;
class OVURLOpener;

// Immutable after construction. The references are shared with the services' owners.
class ApplicationDependencies {
public:
    ApplicationDependencies(std::shared_ptr<OVLaunchContext> launchContext, std::shared_ptr<OVURLOpener> urlOpener,
                            std::shared_ptr<OVSyncStatusNotifierProtocol> syncStatusNotifier,
                            std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor)
        : m_launchContext(std::move(launchContext)),
          m_urlOpener(std::move(urlOpener)),
          m_syncStatusNotifier(std::move(syncStatusNotifier)),
          m_connectionMonitor(std::move(connectionMonitor))
    {
    }

    const std::shared_ptr<OVLaunchContext>& launchContext() const { return m_launchContext; }
    const std::shared_ptr<OVURLOpener>& urlOpener() const { return m_urlOpener; }
    const std::shared_ptr<OVSyncStatusNotifierProtocol>& syncStatusNotifier() const { return m_syncStatusNotifier; }
    const std::shared_ptr<OVConnectionMonitorProtocol>& connectionMonitor() const { return m_connectionMonitor; }

private:
    // Set once in the constructor.
    const std::shared_ptr<OVLaunchContext> m_launchContext;
    const std::shared_ptr<OVURLOpener> m_urlOpener;
    const std::shared_ptr<OVSyncStatusNotifierProtocol> m_syncStatusNotifier;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
};
