/*
 * Builds the two pages of a drive's advanced window and decides which of them the tab bar lists.
 * Loading the tabs records the tab bar as root, creates both pages as hidden children of the given
 * parent and lists them. Later configuration updates hop to the main queue and list the pages
 * again only if the appliance's availability has changed. The page that is not listed stays built,
 * so it can return without being made anew.
 */
#include "UI/Settings/Advanced/AdvancedTabBarFlowController.h"

#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"
#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"
#include "Components/UIKit/DataSource/RefreshNotifier.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Main/Flows/ConnectedFoldersWireframe.h"
#include "UI/Main/Flows/ConnectionDetailsWireframe.h"
#include "UI/Settings/Advanced/ClipboardPasteboard.h"
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"
#include "UI/Settings/Advanced/ConnectionDetailsFlowController.h"
#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"
#include "UI/Settings/SettingsPageItem.h"

AdvancedTabBarFlowController::AdvancedTabBarFlowController(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_connectionDetailsFlowController(std::make_shared<ConnectionDetailsFlowController>(m_dependencies.popoverTooltipCenter))
{
    if (m_dependencies.cloudConfigurationChanged) {
        // The flow lives on the main queue; the token tells a queued block whether it is still there.
        m_configurationToken = m_dependencies.cloudConfigurationChanged->registerBlock([this, alive = m_alive] {
            // The check runs inside the queued block, on the queue where the flow lives, since the
            // flow may go between queueing and running. The captured weak pointer does not prolong
            // its life.
            DispatchQueue::main()->async([this, alive] {
                if (!alive.expired())
                    cloudConfigurationUpdated();
            });
        });
    }
}

AdvancedTabBarFlowController::~AdvancedTabBarFlowController() { m_configurationToken.reset(); }

bool AdvancedTabBarFlowController::isApplianceAvailable() const
{
    // The order matters: an empty function or a null drive ends the test before the call, and
    // either counts as not available.
    return m_dependencies.isApplianceAvailable && m_dependencies.drive && m_dependencies.isApplianceAvailable(*m_dependencies.drive);
}

ConnectionDetailsViewController* AdvancedTabBarFlowController::makeConnectionDetailsController(QWidget& parent)
{
    // The guarded pointer turns null when the parent deletes the page, so a later call builds a
    // new page and view model instead of returning a dead one.
    if (m_connectionDetailsController)
        return m_connectionDetailsController;
    m_connectionDetailsModel = ConnectionDetailsViewModel::create(
        m_dependencies.drive, {m_dependencies.hostsSupervisor, std::make_shared<ClipboardPasteboard>(), m_dependencies.alertCenter,
                               m_dependencies.dialogCenter, m_dependencies.connectionMonitor, m_dependencies.uiTestsMode,
                               [](std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }, nullptr});
    auto page = ConnectionDetailsWireframe().instantiator().instantiate<ConnectionDetailsViewController>(
        m_dependencies.hostsProvider, m_connectionDetailsModel, &parent);
    page->setFlowDelegate(m_connectionDetailsFlowController);
    page->hide();
    // Ownership passes to the Qt parent here; a unique_ptr kept as well would delete the page a
    // second time.
    m_connectionDetailsController = page.release();  // a child of the parent
    return m_connectionDetailsController;
}

ConnectedFoldersViewController* AdvancedTabBarFlowController::makeConnectedFoldersController(QWidget& parent)
{
    if (m_connectedFoldersController)
        return m_connectedFoldersController;
    m_connectedFoldersModel = std::make_shared<ConnectedFoldersViewModel>(
        m_dependencies.drive,
        ConnectedFoldersViewModel::Collaborators{m_dependencies.folderOpener, m_dependencies.connectedFoldersManager, m_dependencies.alertCenter,
                                                 m_dependencies.connectionMonitor, m_dependencies.uiTestsMode});
    auto page = ConnectedFoldersWireframe().instantiator().instantiate<ConnectedFoldersViewController>(
        m_dependencies.connectedFoldersProvider, m_connectedFoldersModel, m_dependencies.picker, &parent);
    page->hide();
    m_connectedFoldersController = page.release();  // a child of the parent
    return m_connectedFoldersController;
}

void AdvancedTabBarFlowController::loadTabs(PreferencesTabBarViewController& tabBar, QWidget& pageParent)
{
    // Must precede listPages(), which reads the tab bar back as the root and does nothing without
    // one.
    setRootViewController(&tabBar);
    makeConnectionDetailsController(pageParent);
    makeConnectedFoldersController(pageParent);
    m_isTabBarLoaded = true;
    // Forced because the listed flag starts out false: for a drive without the appliance, false
    // would equal false and not even the connected folders would be listed.
    listPages(true);
}

void AdvancedTabBarFlowController::cloudConfigurationUpdated()
{
    // An update before loading can be dropped, as loadTabs() asks for the availability itself.
    if (m_isTabBarLoaded)
        listPages(false);
}

void AdvancedTabBarFlowController::listPages(bool force)
{
    auto* tabBar = rootViewController();
    if (!tabBar)
        return;
    const bool details = isApplianceAvailable();
    // An update that leaves the availability as it was, say true and still true, does not reach
    // the tab bar. Going from true to false replaces two pages with one.
    if (!force && details == m_connectionDetailsListed)
        return;
    m_connectionDetailsListed = details;
    std::vector<SettingsPage> pages;
    // Pushed first so that the connection details come before the connected folders.
    if (details && m_connectionDetailsController)
        pages.push_back(SettingsPageItem::wrap(m_connectionDetailsController, ConnectionDetailsViewController::tabTitle()));
    if (m_connectedFoldersController)
        pages.push_back(SettingsPageItem::wrap(m_connectedFoldersController, ConnectedFoldersViewController::tabTitle()));
    tabBar->setPages(std::move(pages));
}
