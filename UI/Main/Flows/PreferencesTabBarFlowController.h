// The flow of the settings tab: its tab bar's pages Drives, Manage offline folders (only while the cloud
// configuration allows offline folders, then always second), Preferences and Help, each built under the
// tab bar on first use (the Drives and offline-folders pages through makers plugged in by the
// application; until then a plain placeholder page stands in for each), the Help page's flow, the
// in-window alerts and dialogs of the pages, and the choice of the shown page (the drives page when a
// page asks for the drives).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "Components/Help/HelpFlowController.h"
#include "Components/Preferences/PreferencesDependencies.h"
#include "Components/UserPreferences/OVUILogLevelUpdater.h"
#include "Components/Preferences/PreferencesViewModel.h"
#include "Components/UIKit/Main/NavigationFlowControllerDelegate.h"
#include "UI/Kit/FlowController.h"
#include "UI/Settings/PreferencesTabBarFlowControllerProtocol.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/Settings/SettingsPage.h"

class HelpViewController;
class InWindowMessages;
class PreferencesViewController;

// Main queue only. Made through std::make_shared (the pages' models hold it weakly); owner: the main tab
// bar's flow (or a settings window of its own). The pages are the tab bar's (Qt children); the flow keeps
// them while they exist.
class PreferencesTabBarFlowController final : public FlowController<PreferencesTabBarViewController>,
                                              public PreferencesTabBarFlowControllerProtocol,
                                              public NavigationFlowControllerDelegate,
                                              public std::enable_shared_from_this<PreferencesTabBarFlowController> {
public:
    // Makes a page under the given parent (SettingsPageItem::wrap turns any widget into one); empty
    // makers give the placeholder page.
    using PageMaker = std::function<SettingsPage(QWidget* parent)>;

    struct Dependencies {
        PreferencesDependencies preferences;
        std::shared_ptr<LocalizationAvailability> localization;  // none: the language may be chosen
        std::function<void()> restartApplication;
        std::function<void()> closeRootUIContainer;  // closes the window or popover that shows the pages
        // The Help page's collaborators (the contact-support models' centres are the pages' own).
        std::shared_ptr<OVURLOpener> urlOpener;
        std::function<bool()> hasAccounts;
        std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater;  // the debug-logging switch; prepares the logs of a message
        std::shared_ptr<OVSupportLogsProviderProtocol> supportLogProvider;
        std::function<bool()> isInterfaceEnabled;
        HelpAddresses helpAddresses;
    };

    // The pages of the standard list (with the offline-folders page).
    enum class Page { drives, offlineFolders, preferences, help };

    explicit PreferencesTabBarFlowController(Dependencies dependencies, PageMaker drivesPage = {}, PageMaker offlineFoldersPage = {});
    ~PreferencesTabBarFlowController() override;

    // Adds or removes the offline-folders page once the tabs are loaded; the shown page stays selected.
    void setOfflineFoldersAllowed(bool allowed);
    // Shows the page (after the shown page's leave confirmation); false (and nothing happens) when it is
    // not listed.
    bool showPage(Page page);

    // PreferencesTabBarFlowControllerProtocol: the pages (built on first use, the drives page first) are
    // listed in the tab bar, which the flow then holds weakly as its screen.
    void loadTabs(PreferencesTabBarViewController& tabBar) override;
    void close() override { FlowController<PreferencesTabBarViewController>::close(); }
    // NavigationFlowControllerDelegate: the drives page (logged when the tab bar lists none); the
    // skipped-files screen is not the settings tab's to show.
    void showDrives() override;
    void showSkippedFiles() override {}

    // Whether the tabs were loaded into a tab bar (offline-folders changes touch no tab before).
    bool isPreferencesLoaded() const { return m_isPreferencesLoaded; }
    // The pages while they exist (null before the tabs are loaded or once the tab bar is gone).
    QWidget* drivesPage() const { return m_drives.widget.data(); }
    QWidget* offlineFoldersPage() const { return m_offlineFolders.widget.data(); }
    PreferencesViewController* preferencesPage() const;
    HelpViewController* helpPage() const;
    HelpFlowController& helpFlow() const { return *m_helpFlow; }
    // The pages' in-window alerts and dialogs, drawn over the tab bar.
    const std::shared_ptr<InWindowMessages>& messages() const { return m_messages; }

private:
    // A page and its answers as a tab, while its widget exists.
    struct BuiltPage {
        QPointer<QWidget> widget;
        PreferencesTabBarItem* item = nullptr;  // lives as long as the widget
        SettingsPage page() const { return {widget.data(), item}; }
    };

    // Builds under the tab bar each listed page that does not exist (yet, or any more).
    void buildPages(PreferencesTabBarViewController& tabBar);
    void reloadTabs();

    // Set once in the constructor.
    const Dependencies m_dependencies;
    const PageMaker m_drivesPageMaker;
    const PageMaker m_offlineFoldersPageMaker;
    const std::shared_ptr<InWindowMessages> m_messages;
    const std::shared_ptr<HelpFlowController> m_helpFlow;
    // Main queue only.
    BuiltPage m_drives;
    BuiltPage m_offlineFolders;
    BuiltPage m_preferences;
    BuiltPage m_help;
    std::vector<SettingsPage> m_listed;  // the tab bar's list, in its order
    bool m_offlineFoldersAllowed = false;
    bool m_isPreferencesLoaded = false;
};
