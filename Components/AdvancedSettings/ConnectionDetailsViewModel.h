// The connection-details page's model: the drive whose hosts are listed, the refresh status above the
// list, the hosts a connection was started to, which host counts as connected, whether "Connect" is
// allowed, the one-time manual-connection confirmation and the alerts after a switch or a copy.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include "Common/Models/Drive.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/AdvancedSettings/Pasteboard.h"
#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"
#include "Platform/Error.h"

class OVConnectionMonitorProtocol;

enum class ConnectingStatus : int { idle = 0, inProgress = 1, connected = 2 };

// What the status line says: the last discovery's time (succeeded or failed for lack of network), another
// failure, or a refresh under way.
struct RefreshStatus {
    enum class Kind : int { refreshed, noConnection, failed, inProgress };
    Kind kind = Kind::refreshed;
    std::chrono::system_clock::time_point date;
    std::optional<Error> error;
};

// Owner: the advanced window's flow (one per drive). Queue: main. Completions hold it weakly.
class ConnectionDetailsViewModel : public std::enable_shared_from_this<ConnectionDetailsViewModel> {
public:
    using Clock = std::chrono::system_clock;

    struct Collaborators {
        std::shared_ptr<HostsSupervising> hostsSupervisor;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<AlertCenter> alertCenter;
        std::shared_ptr<DialogCenter> dialogCenter;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;  // none: the interface is up, no limited link
        bool uiTestsMode = false;  // "ui_tests" = "enabled"
        // Runs a block on the main queue (none: at once, on the caller's thread; tests).
        std::function<void(std::function<void()>)> mainQueue;
        std::function<Clock::time_point()> now;  // none: the system clock
    };

    static std::shared_ptr<ConnectionDetailsViewModel> create(std::shared_ptr<const Drive> drive, Collaborators collaborators);

    // Commands.
    void refresh();
    void updateRefreshStatus();
    // Connects the drive to the host, confirming first while the confirmation is due; onConfirmed runs
    // only after a confirmation.
    void connect(const HostEntry& host, std::function<void()> onConfirmed);
    void copyURL(const HostEntry& host);

    // Queries.
    ConnectingStatus connectionState(const HostEntry& host) const;
    bool canConnect(const HostEntry& host) const;
    bool isAnyHostConnecting() const;
    std::string refreshStatusText() const;
    const RefreshStatus& refreshStatus() const { return m_refreshStatus; }
    bool shouldConfirmManualConnection() const { return m_shouldConfirmManualConnection; }
    bool isUITesting() const { return m_collaborators.uiTestsMode; }
    const Drive& drive() const { return *m_drive; }

private:
    // Hosts meet by name, url and type: a rediscovered copy finds the status of the old one.
    using HostKey = std::tuple<std::string, std::string, std::int64_t>;
    static HostKey keyOf(const HostEntry& host) { return {host.name, host.url, host.type}; }

    ConnectionDetailsViewModel(std::shared_ptr<const Drive> drive, Collaborators collaborators);
    void startSwitch(const HostEntry& host);
    Clock::time_point now() const;

    // Set once in the constructor.
    const std::shared_ptr<const Drive> m_drive;
    const Collaborators m_collaborators;
    // Main queue only.
    RefreshStatus m_refreshStatus;
    std::map<HostKey, ConnectingStatus> m_connectingStatuses;
    bool m_shouldConfirmManualConnection = true;
};
