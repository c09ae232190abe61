#include "UI/Settings/SettingsWindow.h"

#include <QVBoxLayout>

#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/HelpWireframe.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Main/Flows/PreferencesWireframe.h"
#include "UI/Settings/HelpViewController.h"
#include "UI/Settings/InWindowMessages.h"
#include "UI/Settings/PlaceholderSettingsPage.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/Settings/PreferencesViewController.h"

namespace {

SettingsPage placeholder(QWidget* parent, const char* table, const char* key, const char* english, const char* identifier)
{
    auto* page = new PlaceholderSettingsPage(localizedString(table, key, english), identifier, parent);
    return {page, page};
}

}  // namespace

SettingsWindow::SettingsWindow(Dependencies dependencies, PageMaker drivesPage, PageMaker offlineFoldersPage, QWidget* parent)
    : QWidget(parent),
      m_dependencies(std::move(dependencies)),
      m_messages(std::make_shared<InWindowMessages>(this)),
      m_tabBar(PreferencesTabBarWireframe().instantiator().instantiate<PreferencesTabBarViewController>(this).release())
{
    AccessibilityIdentifier::set(*this, AccessibilityIdentifier::make(kOwner, "Window"));
    setWindowTitle(QString::fromStdString(PreferencesTabBarViewController::tabTooltip()));
    if (!parent) {
        setFixedSize(455, 576);  // the main user interface's content size
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabBar);

    m_drives = drivesPage ? drivesPage(m_tabBar)
                          : placeholder(m_tabBar, "Drives", "com.orvane.drives.labels.navigationTitle", "Drives", "DrivesViewController");
    m_offlineFolders = offlineFoldersPage ? offlineFoldersPage(m_tabBar)
                                          : placeholder(m_tabBar, "OfflineFolders", "com.orvane.offlineFolders.labels.navigationTitle",
                                                        "Manage offline folders", "OfflineFoldersViewController");

    const auto& preferences = m_dependencies.preferences;
    auto viewModel = PreferencesViewModel::create({preferences.preferencesUpdater(), preferences.languageSettings(), m_messages, m_messages,
                                                   m_dependencies.restartApplication, m_dependencies.localization});
    viewModel->showDrivesTab = [this] { showPage(Page::drives); };
    m_preferences = PreferencesWireframe().instantiator().instantiate<PreferencesViewController>(std::move(viewModel), m_tabBar).release();

    m_helpFlow = std::make_unique<HelpFlowController>(HelpFlowController::Collaborators{
        m_dependencies.urlOpener, m_dependencies.hasAccounts,
        ContactSupportViewModel::Collaborators{m_dependencies.supportLogProvider, m_messages, m_messages, m_dependencies.isInterfaceEnabled,
                                               m_dependencies.logLevelUpdater},
        m_dependencies.helpAddresses});
    m_help = HelpWireframe()
                 .instantiator()
                 .instantiate<HelpViewController>(m_dependencies.logLevelUpdater, *m_helpFlow, m_dependencies.closeRootUIContainer, m_tabBar)
                 .release();
    reloadPages();
}

SettingsWindow::~SettingsWindow()
{
    // The pages go with the tab bar; the help page unhooks itself from the flow first.
    delete m_tabBar;
}

void SettingsWindow::reloadPages()
{
    std::vector<SettingsPage> pages{m_drives};
    if (m_offlineFoldersAllowed)
        pages.push_back(m_offlineFolders);
    else if (m_offlineFolders.widget->parentWidget() == m_tabBar)
        m_offlineFolders.widget->hide();  // made but never listed yet: not drawn over the tab row
    pages.push_back({m_preferences, m_preferences});
    pages.push_back({m_help, m_help});
    m_tabBar->setPages(std::move(pages));
}

void SettingsWindow::setOfflineFoldersAllowed(bool allowed)
{
    if (allowed == m_offlineFoldersAllowed)
        return;
    m_offlineFoldersAllowed = allowed;
    reloadPages();
}

bool SettingsWindow::showPage(Page page)
{
    std::size_t index = 0;
    switch (page) {
    case Page::drives:
        index = 0;
        break;
    case Page::offlineFolders:
        if (!m_offlineFoldersAllowed)
            return false;
        index = 1;
        break;
    case Page::preferences:
        index = m_offlineFoldersAllowed ? 2 : 1;
        break;
    case Page::help:
        index = m_offlineFoldersAllowed ? 3 : 2;
        break;
    }
    m_tabBar->didTapOnPage(index);
    return true;
}
