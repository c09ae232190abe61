/*
 * Creates a drive's advanced window on the first start and shows that same window on later ones.
 * Making it nests the tab bar in the container and the container in the window, ties alerts and
 * dialogs to the window, and then hands the tab bar a flow that builds the pages. The alert
 * center, tooltip center and picker exist from construction, while the dialog center and the
 * tab-bar flow need the window first.
 */
#include "UI/Settings/Advanced/AdvancedWindowFlowController.h"

#include <QWidget>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Main/Flows/AdvancedWireframe.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Settings/Advanced/AdvancedContainerViewController.h"
#include "UI/Settings/Advanced/AdvancedTabBarFlowController.h"
#include "UI/Settings/Advanced/AdvancedViewWindowController.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"
#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"
#include "UI/Settings/Drives/BannerAlertCenter.h"
#include "UI/Settings/Drives/WindowDialogCenter.h"
#include "UI/Settings/PreferencesTabBarViewController.h"

AdvancedWindowFlowController::AdvancedWindowFlowController(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_alertCenter(std::make_shared<BannerAlertCenter>()),
      m_popoverTooltipCenter(std::make_shared<PopoverTooltipCenter>(ThemeProvider::shared()))
{
    m_picker = std::make_shared<ConnectedFolderPickerDialog>(std::make_shared<ConnectedFolderPicker>(m_dependencies.picker, m_dependencies.pickerDefaultDirectory));
}

AdvancedWindowFlowController::~AdvancedWindowFlowController()
{
    // The pages (the window's children) go with the window; the tab-bar flow holds their view models.
    m_dialogCenter.reset();
    // The window has no Qt parent, so it is deleted here. The guarded pointer is null if it was
    // never made or is already gone, and deleting null does nothing.
    delete m_window.data();
    m_advancedTabBarFlowController.reset();
}

void AdvancedWindowFlowController::makeWindow()
{
    AdvancedWireframe advanced;
    // Released from its unique_ptr because m_window only observes it; the destructor does the
    // deleting.
    auto* window = advanced.instantiator().instantiate<AdvancedViewWindowController>(m_dependencies.drive->driveName).release();
    m_window = window;
    auto* container = advanced.instantiator().instantiate<AdvancedContainerViewController>(window).release();
    container->configure(ThemeProvider::shared(), AdvancedViewWindowController::kWidth, AdvancedViewWindowController::kHeight);
    window->setContentViewController(container);
    m_tabBar = PreferencesTabBarWireframe().instantiator().instantiate<PreferencesTabBarViewController>(container).release();
    // Embedding makes the tab bar a descendant of the window, which loadTabs() relies on when it
    // takes tabBar.window() as the parent of the pages.
    container->embed(m_tabBar);
    m_alertCenter->attach(&window->alertBanner());
    // Made before the dependencies below are filled, since the tab-bar flow keeps its own const
    // copy of them and would hold a null dialog center otherwise.
    m_dialogCenter = std::make_shared<WindowDialogCenter>(window);

    AdvancedTabBarFlowController::Dependencies pages;
    pages.drive = m_dependencies.drive;
    pages.hostsProvider = m_dependencies.hostsProvider;
    pages.connectedFoldersProvider = m_dependencies.connectedFoldersProvider;
    pages.hostsSupervisor = m_dependencies.hostsSupervisor;
    pages.connectionMonitor = m_dependencies.connectionMonitor;
    pages.dialogCenter = m_dialogCenter;
    pages.alertCenter = m_alertCenter;
    pages.popoverTooltipCenter = m_popoverTooltipCenter;
    pages.connectedFoldersManager = m_dependencies.connectedFoldersManager;
    pages.folderOpener = m_dependencies.folderOpener;
    pages.picker = m_picker;
    pages.isApplianceAvailable = m_dependencies.isApplianceAvailable;
    pages.cloudConfigurationChanged = m_dependencies.cloudConfigurationChanged;
    pages.uiTestsMode = m_dependencies.uiTestsMode;
    m_advancedTabBarFlowController = std::make_shared<AdvancedTabBarFlowController>(std::move(pages));
    // Comes last, when the window, its alerts and its dialogs are in place for the pages the flow
    // builds. This class keeps the owning pointer, as the tab bar holds its delegate weakly.
    m_tabBar->setFlowDelegate(m_advancedTabBarFlowController);
}

void AdvancedWindowFlowController::start()
{
    // The first start makes the window. After a close, the next start finds it still there and
    // only has the page list checked again, which changes nothing if the availability is the same.
    if (!m_window)
        makeWindow();
    else
        m_advancedTabBarFlowController->cloudConfigurationUpdated();  // an update may have been missed meanwhile
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AdvancedWindowFlowController::close()
{
    // Closing before the first start does nothing. The window object and its pages are kept for
    // the next start().
    if (m_window)
        m_window->close();
}

ConnectionDetailsViewController* AdvancedWindowFlowController::connectionDetailsPage() const
{
    // Null before the first start, and also afterwards until the tabs are loaded, because the page
    // is built only then.
    return m_advancedTabBarFlowController ? m_advancedTabBarFlowController->connectionDetailsController() : nullptr;
}

ConnectedFoldersViewController* AdvancedWindowFlowController::connectedFoldersPage() const
{
    return m_advancedTabBarFlowController ? m_advancedTabBarFlowController->connectedFoldersController() : nullptr;
}
