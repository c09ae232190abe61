// The flow of a drive's advanced window (AdvancedViewWindowController): the window's tab-bar flow builds
// and lists its pages (the drive's connection details and connected folders), with the window's own
// in-window alerts, confirmations and popover tooltips. The drives page's flow keeps one per
// drive: closing the window does not end it, and start() shows the same window.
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

class AdvancedTabBarFlowController;
class BannerAlertCenter;
class ConnectedFolderPickerDialog;
class ConnectedFoldersViewController;
class ConnectedFoldersViewModel;
class ConnectionDetailsViewController;
class ConnectionDetailsViewModel;
class OVConnectionMonitorProtocol;
class PopoverTooltipCenter;
class PreferencesTabBarViewController;
class QWidget;
class WindowDialogCenter;

// Main queue only. Owner: the drives page's flow (one per drive UUID).
class AdvancedWindowFlowController final : public AdvancedWindowFlow {
public:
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
    QWidget* window() const { return m_window; }
    ConnectionDetailsViewController* connectionDetailsPage() const;
    ConnectedFoldersViewController* connectedFoldersPage() const;
    PreferencesTabBarViewController* tabBar() const { return m_tabBar; }
    // The tab bar's flow, once the window was made (else null).
    AdvancedTabBarFlowController* advancedTabBarFlowController() const { return m_advancedTabBarFlowController.get(); }
    const std::shared_ptr<ConnectedFolderPickerDialog>& picker() const { return m_picker; }

private:
    void makeWindow();

    // Set once in the constructor.
    const Dependencies m_dependencies;
    const std::shared_ptr<BannerAlertCenter> m_alertCenter;
    const std::shared_ptr<PopoverTooltipCenter> m_popoverTooltipCenter;
    std::shared_ptr<ConnectedFolderPickerDialog> m_picker;
    // Main queue only; made on the first start().
    std::shared_ptr<WindowDialogCenter> m_dialogCenter;
    std::shared_ptr<AdvancedTabBarFlowController> m_advancedTabBarFlowController;
    QPointer<QWidget> m_window;
    PreferencesTabBarViewController* m_tabBar = nullptr;
};
