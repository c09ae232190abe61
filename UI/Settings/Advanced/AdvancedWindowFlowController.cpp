#include "UI/Settings/Advanced/AdvancedWindowFlowController.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"
#include "Components/AdvancedSettings/ConnectionDetailsViewModel.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Settings/Advanced/ClipboardPasteboard.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"
#include "UI/Settings/Advanced/ConnectionDetailsViewController.h"
#include "UI/Settings/Drives/BannerAlertCenter.h"
#include "UI/Settings/Drives/WindowDialogCenter.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/Settings/SettingsPageItem.h"

AdvancedWindowFlowController::AdvancedWindowFlowController(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)), m_alertCenter(std::make_shared<BannerAlertCenter>())
{
    m_picker = std::make_shared<ConnectedFolderPickerDialog>(std::make_shared<ConnectedFolderPicker>(m_dependencies.picker, m_dependencies.pickerDefaultDirectory));
    if (m_dependencies.cloudConfigurationChanged) {
        // The flow lives on the main queue; the window (a QObject) tells whether it is still there.
        m_configurationToken = m_dependencies.cloudConfigurationChanged->registerBlock([this, alive = m_alive] {
            DispatchQueue::main()->async([this, alive] {
                if (!alive.expired())
                    cloudConfigurationUpdated();
            });
        });
    }
}

AdvancedWindowFlowController::~AdvancedWindowFlowController()
{
    m_configurationToken.reset();
    // The pages hold the view models; the dialog centre's dialog is the window's child.
    m_dialogCenter.reset();
    delete m_window.data();
}

void AdvancedWindowFlowController::makeWindow()
{
    auto* window = new QWidget(nullptr, Qt::Window);
    m_window = window;
    AccessibilityIdentifier::set(*window, kWindowIdentifier);
    window->setWindowTitle(QString::fromStdString(AdvancedStrings::title() + " - " + m_dependencies.drive->driveName));
    window->setFixedSize(kWidth, kHeight);
    auto* title = new QLabel(QString::fromStdString(AdvancedStrings::title()), window);
    AccessibilityIdentifier::set(*title, "AdvancedContainerView-Title");
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    m_tabBar = new PreferencesTabBarViewController(window);
    auto* banner = new QLabel(window);
    AccessibilityIdentifier::set(*banner, "AdvancedContainerView-Alert");
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(m_tabBar, 1);
    // Alerts stack at the bottom of the content, 16 from the leading edge and 20 from the bottom.
    auto* alerts = new QHBoxLayout;
    alerts->setContentsMargins(16, 0, 16, 20);
    alerts->addWidget(banner, 1);
    layout->addLayout(alerts);
    m_alertCenter->attach(banner);
    m_dialogCenter = std::make_shared<WindowDialogCenter>(window);

    const auto& drive = m_dependencies.drive;
    m_connectionDetailsModel = ConnectionDetailsViewModel::create(
        drive, {m_dependencies.hostsSupervisor, std::make_shared<ClipboardPasteboard>(), m_alertCenter, m_dialogCenter,
                m_dependencies.connectionMonitor, m_dependencies.uiTestsMode,
                [](std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }, nullptr});
    m_connectedFoldersModel = std::make_shared<ConnectedFoldersViewModel>(
        drive, ConnectedFoldersViewModel::Collaborators{m_dependencies.folderOpener, m_dependencies.connectedFoldersManager, m_alertCenter,
                                                        m_dependencies.connectionMonitor, m_dependencies.uiTestsMode});
    m_detailsPage = new ConnectionDetailsViewController(m_dependencies.hostsProvider, m_connectionDetailsModel, window);
    m_foldersPage = new ConnectedFoldersViewController(m_dependencies.connectedFoldersProvider, m_connectedFoldersModel, m_picker, window);
    m_detailsPage->hide();
    m_foldersPage->hide();
    m_detailsListed = !(m_dependencies.isApplianceAvailable && m_dependencies.isApplianceAvailable(*drive));  // forces the first listing
    listPages();
}

void AdvancedWindowFlowController::listPages()
{
    if (!m_tabBar)
        return;
    const bool details = m_dependencies.isApplianceAvailable && m_dependencies.isApplianceAvailable(*m_dependencies.drive);
    if (details == m_detailsListed)
        return;
    m_detailsListed = details;
    std::vector<SettingsPage> pages;
    if (details && m_detailsPage)
        pages.push_back(SettingsPageItem::wrap(m_detailsPage, ConnectionDetailsViewController::tabTitle()));
    if (m_foldersPage)
        pages.push_back(SettingsPageItem::wrap(m_foldersPage, ConnectedFoldersViewController::tabTitle()));
    m_tabBar->setPages(std::move(pages));
}

void AdvancedWindowFlowController::start()
{
    if (!m_window)
        makeWindow();
    else
        listPages();  // the cloud configuration may have changed meanwhile
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AdvancedWindowFlowController::close()
{
    if (m_window)
        m_window->close();
}

void AdvancedWindowFlowController::cloudConfigurationUpdated() { listPages(); }

ConnectionDetailsViewController* AdvancedWindowFlowController::connectionDetailsPage() const { return m_detailsPage; }

ConnectedFoldersViewController* AdvancedWindowFlowController::connectedFoldersPage() const { return m_foldersPage; }
