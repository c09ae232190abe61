// The flow of an advanced window's tab bar: it builds the drive's two pages on first use (the connection
// details of its hosts, its connected folders) and lists them in the tab bar: the connected folders,
// preceded by the connection details while the drive's cloud configuration makes the on-premises
// appliance available to it; every cloud-configuration update after the tabs were loaded adds or removes
// the connection details. The advanced window's flow makes one per window.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Common/Models/Drive.h"
#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Services/DrivesService/Hosts/HostEntry.h"
#include "UI/Kit/FlowController.h"
#include "UI/Settings/PreferencesTabBarViewController.h"

class AlertCenter;
class ConnectedFolderPickerDialog;
class ConnectedFoldersViewController;
class ConnectedFoldersViewModel;
class ConnectionDetailsFlowController;
class ConnectionDetailsViewController;
class ConnectionDetailsViewModel;
class DialogCenter;
class OVConnectionMonitorProtocol;
class PopoverTooltipCenter;
class RefreshNotifier;
class RefreshToken;

// Main queue only (cloud-configuration updates arrive on any thread and move to it). Owner: the advanced
// window's flow; the tab bar holds it weakly as its flow delegate.
class AdvancedTabBarFlowController final : public FlowController<PreferencesTabBarViewController>,
                                           public PreferencesTabBarFlowControllerProtocol {
public:
    struct Dependencies {
        std::shared_ptr<const Drive> drive;
        std::shared_ptr<Provider<HostEntry>> hostsProvider;
        std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProvider;
        std::shared_ptr<HostsSupervising> hostsSupervisor;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<DialogCenter> dialogCenter;     // the window's
        std::shared_ptr<AlertCenter> alertCenter;       // the window's
        std::shared_ptr<PopoverTooltipCenter> popoverTooltipCenter;  // the window's
        std::shared_ptr<ConnectedFoldersManaging> connectedFoldersManager;
        std::shared_ptr<ConnectedFolderOpening> folderOpener;
        std::shared_ptr<ConnectedFolderPickerDialog> picker;
        // Whether the appliance is available to the drive (none: never).
        std::function<bool(const Drive&)> isApplianceAvailable;
        // Fires after each cloud-configuration update, on any thread (none: the pages never change).
        std::shared_ptr<RefreshNotifier> cloudConfigurationChanged;
        bool uiTestsMode = false;
    };

    explicit AdvancedTabBarFlowController(Dependencies dependencies);
    ~AdvancedTabBarFlowController() override;

    // PreferencesTabBarFlowControllerProtocol: the tab bar is there (in its window): its pages, listed by
    // the appliance's availability.
    void loadTabs(PreferencesTabBarViewController& tabBar) override { loadTabs(tabBar, *tabBar.window()); }
    void close() override { FlowController<PreferencesTabBarViewController>::close(); }
    // The same with the pages made children of pageParent (the window).
    void loadTabs(PreferencesTabBarViewController& tabBar, QWidget& pageParent);
    // Adds or removes the connection-details page after the tabs were loaded; nothing before.
    void cloudConfigurationUpdated();

    // The pages once built, else null.
    ConnectionDetailsViewController* connectionDetailsController() const { return m_connectionDetailsController; }
    ConnectedFoldersViewController* connectedFoldersController() const { return m_connectedFoldersController; }
    ConnectionDetailsFlowController& connectionDetailsFlowController() const { return *m_connectionDetailsFlowController; }

private:
    ConnectionDetailsViewController* makeConnectionDetailsController(QWidget& parent);
    ConnectedFoldersViewController* makeConnectedFoldersController(QWidget& parent);
    bool isApplianceAvailable() const;
    // Lists the pages again when the connection-details page is to come or go.
    void listPages(bool force);

    // Set once in the constructor.
    const Dependencies m_dependencies;
    const std::shared_ptr<ConnectionDetailsFlowController> m_connectionDetailsFlowController;
    // Main queue only.
    std::shared_ptr<ConnectionDetailsViewModel> m_connectionDetailsModel;
    std::shared_ptr<ConnectedFoldersViewModel> m_connectedFoldersModel;
    QPointer<ConnectionDetailsViewController> m_connectionDetailsController;  // children of the window
    QPointer<ConnectedFoldersViewController> m_connectedFoldersController;
    bool m_isTabBarLoaded = false;
    bool m_connectionDetailsListed = false;
    std::unique_ptr<RefreshToken> m_configurationToken;
    // Held only here: blocks queued for the main queue see it expired once the flow is gone.
    const std::shared_ptr<int> m_aliveToken = std::make_shared<int>(0);
    const std::weak_ptr<int> m_alive = m_aliveToken;
};
