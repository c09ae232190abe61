// A drive's advanced window: the title "Advanced" over the settings window's tab bar with the drive's
// connection details (only while the drive's cloud configuration makes the on-premises appliance available
// to it) and its connected folders, 570 x 420, with its own in-window alerts and confirmations. The drives
// page's flow keeps one per drive: closing the window does not end it, and start() shows the same window.
#pragma once

#include <functional>
#include <memory>

#include <QPointer>

#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Components/AdvancedSettings/ConnectedFolderPicker.h"
#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/DrivesSettings/DrivesFlowController.h"
#include "Components/UIKit/DataSource/Provider.h"

class BannerAlertCenter;
class ConnectedFolderPickerDialog;
class ConnectedFoldersViewController;
class ConnectedFoldersViewModel;
class ConnectionDetailsViewController;
class ConnectionDetailsViewModel;
class OVConnectionMonitorProtocol;
class PreferencesTabBarViewController;
class QWidget;
class WindowDialogCenter;

// Main queue only. Owner: the drives page's flow (one per drive UUID).
class AdvancedWindowFlowController final : public AdvancedWindowFlow {
public:
    static constexpr const char* kWindowIdentifier = "HostView-Window";
    static constexpr int kWidth = 570;
    static constexpr int kHeight = 420;

    struct Dependencies {
        std::shared_ptr<const Drive> drive;
        std::shared_ptr<Provider<HostEntry>> hostsProvider;
        std::shared_ptr<HostsSupervising> hostsSupervisor;
        std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProvider;
        std::shared_ptr<ConnectedFoldersManaging> connectedFoldersManager;
        std::shared_ptr<ConnectedFolderOpening> folderOpener;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        ConnectedFolderPicker::Collaborators picker;
        // Where the picker opens without exactly one mounted drive (the folder the drives mount in).
        std::string pickerDefaultDirectory = ConnectedFolderPicker::kDefaultDirectory;
        // Whether the appliance is available to the drive (none: never).
        std::function<bool(const Drive&)> isApplianceAvailable;
        // Fires after each cloud-configuration update, on any thread (none: the pages are listed again
        // only when the window is shown).
        std::shared_ptr<RefreshNotifier> cloudConfigurationChanged;
        bool uiTestsMode = false;
    };

    explicit AdvancedWindowFlowController(Dependencies dependencies);
    ~AdvancedWindowFlowController() override;

    void start() override;
    void close() override;
    // The drive's cloud configuration changed: the connection-details page comes or goes.
    void cloudConfigurationUpdated();

    QWidget* window() const { return m_window; }
    ConnectionDetailsViewController* connectionDetailsPage() const;
    ConnectedFoldersViewController* connectedFoldersPage() const;
    PreferencesTabBarViewController* tabBar() const { return m_tabBar; }
    const std::shared_ptr<ConnectedFolderPickerDialog>& picker() const { return m_picker; }

private:
    void makeWindow();
    void listPages();

    // Set once in the constructor.
    const Dependencies m_dependencies;
    const std::shared_ptr<BannerAlertCenter> m_alertCenter;
    std::shared_ptr<WindowDialogCenter> m_dialogCenter;
    std::shared_ptr<ConnectionDetailsViewModel> m_connectionDetailsModel;
    std::shared_ptr<ConnectedFoldersViewModel> m_connectedFoldersModel;
    std::shared_ptr<ConnectedFolderPickerDialog> m_picker;
    // Main queue only; made on the first start().
    QPointer<QWidget> m_window;
    PreferencesTabBarViewController* m_tabBar = nullptr;
    QPointer<ConnectionDetailsViewController> m_detailsPage;
    QPointer<ConnectedFoldersViewController> m_foldersPage;
    bool m_detailsListed = false;
    std::unique_ptr<RefreshToken> m_configurationToken;
    // Held only here: blocks queued for the main queue see it expired once the flow is gone.
    const std::shared_ptr<int> m_aliveToken = std::make_shared<int>(0);
    const std::weak_ptr<int> m_alive = m_aliveToken;
};
