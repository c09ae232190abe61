// What the daemon does when its internet connection comes and goes. Each reachable or unreachable report
// that changes the remembered state is logged ("Network status change"), written to the general-actions
// log and passed to the connection monitor as the interface's availability; repeated reports of the same
// state do nothing. When the connection monitor's internet connection returns after it was lost, the
// appliance discovery is refreshed once.
#pragma once

#include <functional>
#include <memory>

#include "FileSystem/Networking/NetworkReachability.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"

// Owner: the daemon's root object, for the whole process. The reachable flag is touched only by the
// reachability callbacks (one at a time on the reachability's queue), the online flag only by the
// connection monitor's observation (on its callback queue): neither needs a lock. The callbacks hold this
// object weakly.
class ApplicationReachability : public std::enable_shared_from_this<ApplicationReachability> {
public:
    // Refreshes the discovery; the completion gets whether it succeeded.
    using RefreshDiscovery = std::function<void(std::function<void(bool success)> completion)>;

    struct Collaborators {
        std::shared_ptr<NetworkReachability> reachability;
        std::shared_ptr<ConnectionMonitor> connectionMonitor;  // the process's shared monitor in the daemon
        // Also told of every change of the interface's availability (the daemon's own monitor); optional.
        std::function<void(bool available)> interfaceAvailabilityChanged;
        RefreshDiscovery refreshDiscovery;  // optional
        // One line of the general-actions log, as an application action; default: the shared log.
        std::function<void(const std::string& line)> generalActionsLog;
    };

    // Installs the callbacks, starts the reachability, sets the interface availability to its current
    // state and observes the internet connection. A reachability that cannot start is logged; the
    // connection is then taken as reachable.
    static std::shared_ptr<ApplicationReachability> start(Collaborators collaborators);
    ~ApplicationReachability();

private:
    explicit ApplicationReachability(Collaborators collaborators);
    void reachable();
    void unreachable();
    void setInterfaceAvailability(bool available);
    void internetConnectionChanged(const ConnectionStatus& status);

    // Set once in start().
    const Collaborators m_collaborators;
    ConnectionObservationTokenPtr m_internetConnectionObservationToken;
    // See the class comment.
    bool m_reachable = false;
    bool m_online = false;
};
