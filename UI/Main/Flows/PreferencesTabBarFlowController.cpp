/*
 * Builds the settings pages under a tab bar, lists them in a fixed order and selects one on
 * request. Loading the tabs stores the tab bar as the root view controller, then builds what is
 * missing and publishes the list; a later change of the offline-folders permission repeats only
 * the build and the publishing. Selection looks a page up in the list last published, so that list
 * has to match what the tab bar holds.
 */
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Main/Flows/HelpWireframe.h"
#include "UI/Main/Flows/PreferencesWireframe.h"
#include "UI/Settings/HelpViewController.h"
#include "UI/Settings/InWindowMessages.h"
#include "UI/Settings/PlaceholderSettingsPage.h"
#include "UI/Settings/PreferencesViewController.h"

namespace {

const char* kDrivesPageMissing = "No drives controller found in the list of view controllers. Check PreferencesTabBar setup.";

// The one object serves as both the widget and the tab item, so both last equally long; the parent
// deletes it.
SettingsPage placeholder(QWidget* parent, const char* table, const char* key, const char* english, const char* identifier)
{
    auto* page = new PlaceholderSettingsPage(localizedString(table, key, english), identifier, parent);
    return {page, page};
}

}  // namespace

// The help flow's collaborators read m_dependencies and m_messages, so both members must stay
// declared before m_helpFlow: members are initialised in declaration order, not in the order
// written here.
PreferencesTabBarFlowController::PreferencesTabBarFlowController(Dependencies dependencies, PageMaker drivesPage, PageMaker offlineFoldersPage)
    : m_dependencies(std::move(dependencies)),
      m_drivesPageMaker(std::move(drivesPage)),
      m_offlineFoldersPageMaker(std::move(offlineFoldersPage)),
      m_messages(std::make_shared<InWindowMessages>(nullptr)),
      m_helpFlow(std::make_shared<HelpFlowController>(HelpFlowController::Collaborators{
          m_dependencies.urlOpener, m_dependencies.hasAccounts,
          ContactSupportViewModel::Collaborators{m_dependencies.supportLogProvider, m_messages, m_messages, m_dependencies.isInterfaceEnabled,
                                                 m_dependencies.logLevelUpdater},
          m_dependencies.helpAddresses}))
{
}

PreferencesTabBarFlowController::~PreferencesTabBarFlowController() = default;

PreferencesViewController* PreferencesTabBarFlowController::preferencesPage() const
{
    // The cast is unchecked; it holds because buildPages stores nothing but a
    // PreferencesViewController in m_preferences. A null widget gives null.
    return static_cast<PreferencesViewController*>(m_preferences.widget.data());
}

HelpViewController* PreferencesTabBarFlowController::helpPage() const { return static_cast<HelpViewController*>(m_help.widget.data()); }

void PreferencesTabBarFlowController::buildPages(PreferencesTabBarViewController& tabBar)
{
    // The widget goes into a QPointer, which turns null when Qt deletes the page, so the checks
    // below build it again. The item pointer is not reset then, so page() should be read only
    // after a build.
    auto keep = [](BuiltPage& built, SettingsPage page) {
        built.widget = page.widget;
        built.item = page.item;
    };
    if (!m_drives.widget)
        keep(m_drives, m_drivesPageMaker ? m_drivesPageMaker(&tabBar)
                                         : placeholder(&tabBar, "Drives", "com.orvane.drives.labels.navigationTitle", "Drives", "DrivesViewController"));
    if (m_offlineFoldersAllowed && !m_offlineFolders.widget)
        keep(m_offlineFolders, m_offlineFoldersPageMaker ? m_offlineFoldersPageMaker(&tabBar)
                                                         : placeholder(&tabBar, "OfflineFolders", "com.orvane.offlineFolders.labels.navigationTitle",
                                                                       "Manage offline folders", "OfflineFoldersViewController"));
    const auto& preferences = m_dependencies.preferences;
    if (!m_preferences.widget) {
        auto viewModel = PreferencesViewModel::create({preferences.preferencesUpdater(), preferences.languageSettings(), m_messages, m_messages,
                                                       m_dependencies.restartApplication, m_dependencies.localization});
        // A weak reference keeps the model's callback from prolonging the flow's life; once the
        // flow is gone, the callback does nothing.
        std::weak_ptr<PreferencesTabBarFlowController> weakSelf = weak_from_this();
        viewModel->showDrivesTab = [weakSelf] {
            if (auto self = weakSelf.lock())
                self->showDrives();
        };
        // release() gives up the unique_ptr's ownership because the tab bar, passed as parent,
        // deletes the page.
        auto* page = PreferencesWireframe().instantiator().instantiate<PreferencesViewController>(std::move(viewModel), &tabBar).release();
        keep(m_preferences, {page, page});
    }
    if (!m_help.widget) {
        auto* page = HelpWireframe()
                         .instantiator()
                         .instantiate<HelpViewController>(m_dependencies.logLevelUpdater, m_helpFlow, m_dependencies.closeRootUIContainer, &tabBar)
                         .release();
        keep(m_help, {page, page});
    }
}

void PreferencesTabBarFlowController::loadTabs(PreferencesTabBarViewController& tabBar)
{
    // Must come before reloadTabs, which fetches the tab bar from rootViewController and returns
    // early without one.
    setRootViewController(&tabBar);
    m_messages->setHost(&tabBar);
    m_isPreferencesLoaded = true;
    reloadTabs();
}

void PreferencesTabBarFlowController::reloadTabs()
{
    auto* tabBar = rootViewController();
    if (!tabBar)
        return;
    buildPages(*tabBar);
    std::vector<SettingsPage> pages{m_drives.page()};
    // A disallowed offline-folders page is left out of the list but not deleted, so allowing it
    // again reuses the same widget.
    if (m_offlineFoldersAllowed)
        pages.push_back(m_offlineFolders.page());
    pages.push_back(m_preferences.page());
    pages.push_back(m_help.page());
    // Copied before the move below, because showPage takes its tab indexes from this list.
    m_listed = pages;
    tabBar->setPages(std::move(pages));
}

void PreferencesTabBarFlowController::setOfflineFoldersAllowed(bool allowed)
{
    if (allowed == m_offlineFoldersAllowed)
        return;
    // Stored even before the tabs are loaded, so that loadTabs picks the value up.
    m_offlineFoldersAllowed = allowed;
    if (m_isPreferencesLoaded)
        reloadTabs();
}

bool PreferencesTabBarFlowController::showPage(Page page)
{
    auto* tabBar = rootViewController();
    const BuiltPage& wanted = page == Page::drives           ? m_drives
                              : page == Page::offlineFolders ? m_offlineFolders
                              : page == Page::preferences    ? m_preferences
                                                             : m_help;
    // Rejects a page that was never built or is already destroyed, so the search below compares
    // against a live widget only.
    if (!tabBar || !wanted.widget)
        return false;
    auto listed = std::find_if(m_listed.begin(), m_listed.end(), [&](const SettingsPage& entry) { return entry.widget == wanted.widget; });
    if (listed == m_listed.end())
        return false;
    // The position depends on the offline-folders page: Help is index 3 when it is listed and
    // index 2 when it is not.
    tabBar->didTapOnPage(static_cast<std::size_t>(listed - m_listed.begin()));
    return true;
}

void PreferencesTabBarFlowController::showDrives()
{
    if (!showPage(Page::drives))
        Logger::sharedLogger()->error(kDrivesPageMissing);
}
