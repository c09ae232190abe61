// The flow behind the drives page: starts the sign-in that adds a drive (unless sync is off), opens the
// configure-drive dialog, opens one advanced window per drive and closes it again, and closes the main
// window when the user's next step happens elsewhere. The windows it opens belong to other screens; it
// reaches them through the callbacks it is given.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/DrivesSettings/DrivesFlowControllerProtocol.h"

class OVConnectionMonitorProtocol;

// A drive's advanced window as the flow keeps it.
class AdvancedWindowFlow {
public:
    virtual ~AdvancedWindowFlow() = default;
    // Shows the window and brings it to the front.
    virtual void start() = 0;
    virtual void close() = 0;
};

// Owner: the settings window's flow (one per main user interface). Queue: main.
class DrivesFlowController final : public DrivesFlowControllerProtocol {
public:
    struct Callbacks {
        std::function<void()> startNewDriveLoginSession;
        std::function<void(const PendingDriveItem&)> startPendingDriveLoginSession;
        std::function<void(const std::string& driveID)> closeLoginSession;
        // Opens the configure-drive dialog over the main window, without blocking.
        std::function<void(const std::shared_ptr<Drive>& drive, bool previouslyConnected)> presentConfigureDrive;
        // Makes the drive's advanced window (not yet shown); none when it cannot be made.
        std::function<std::unique_ptr<AdvancedWindowFlow>(const std::shared_ptr<Drive>& drive)> makeAdvancedWindow;
        std::function<void()> closeRootUIContainer;
    };

    DrivesFlowController(Callbacks callbacks, std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                         std::shared_ptr<AlertCenter> alertCenter);

    void addDrive() override;
    void configure(const std::shared_ptr<Drive>& drive, bool previouslyConnected) override;
    void showAdvanced(const std::shared_ptr<Drive>& drive) override;
    void closeAdvancedWindow(const Drive& drive) override;
    bool hasAdvancedWindow(const std::string& driveUUID) const override;
    void closeLoginSession(const std::string& driveID) override;
    void startPendingDriveLoginSession(const PendingDriveItem& pendingDrive) override;
    void closeRootUIContainer() override;

private:
    // Set once in the constructor.
    const Callbacks m_callbacks;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::shared_ptr<AlertCenter> m_alertCenter;
    // Main queue only. An entry lives until this flow closes the window; closed by hand, the window
    // shows again on the next request.
    std::map<std::string, std::unique_ptr<AdvancedWindowFlow>> m_advancedWindows;
};
