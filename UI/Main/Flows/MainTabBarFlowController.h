// The flow behind the main tab bar: it owns the flows of the home tab, of the settings tab (made on the
// first use of the settings tab's tab bar), of the skipped-files screen and of the about window, fills the
// tab bar once its container has it, and carries out the navigation the tab
// bar, the home tab and the application ask for: the settings tab's drives or offline-folders page, the
// skipped-files screen over the tabs, the about window, the helpdesk's pages, the search, and the home
// tab's usage event.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/AnalyticsEvents/AnalyticsVocabulary.h"
#include "Components/Help/HelpAddresses.h"
#include "Components/Recents/HomeDependencies.h"
#include "Components/UIKit/Main/ApplicationDependencies.h"
#include "Components/UIKit/Main/MainTabBarFlowControllerProtocol.h"
#include "Components/UIKit/Main/MainTabBarViewModel.h"
#include "Components/UIKit/Main/NavigationFlowControllerDelegate.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesDependencies.h"
#include "UI/Kit/FlowController.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"

class AboutFlowController;
class AboutViewWindowController;
class AlertDisplay;
class HomeFlowController;
class MainTabBarDrivesSource;
class OVVersionUpdater;
class PreferencesTabBarFlowController;
class SkippedFilesFlowController;
class ThemeProvider;
class TrayHostAwareContainer;
class TooltipCenter;

// Main queue only, except showDrives() and showSkippedFiles(), which move to the main queue. Owner: the
// application's user interface, next to the main flow controller that owns the container.
class MainTabBarFlowController final : public FlowController<MainTabBarViewController>,
                                       public MainTabBarFlowControllerProtocol,
                                       public NavigationFlowControllerDelegate,
                                       public std::enable_shared_from_this<MainTabBarFlowController> {
public:
    struct Dependencies {
        std::shared_ptr<OVVersionUpdater> versionUpdater;
        std::shared_ptr<ApplicationDependencies> applicationDependencies;
        std::shared_ptr<const HomeDependencies> homeDependencies;  // none: the recents list waits for them
        std::shared_ptr<MainTabBarDrivesSource> drivesSource;      // the drives the main window names
        // The skipped-files screen's pictures when its dependencies bring none.
        std::shared_ptr<OVThumbnailsProvider> thumbnailsProvider;
        // Where the skipped-files screen's notices go when it has no main tab bar to show them in.
        std::shared_ptr<AlertDisplay> systemAlerts;
        HelpAddresses helpAddresses;
        std::function<void()> terminate;  // "Exit" (none: it does nothing)
        // Sends the home tab's usage event with its action source (none: no usage events).
        std::function<void(ActionSource source)> sendHomeTabPressedEvent;
        bool isRunningUITests = false;
        // The windows' hover tooltips and theme (none: a tooltip centre of the flow's own, the shared theme).
        std::shared_ptr<TooltipCenter> tooltipCenter;
        std::shared_ptr<ThemeProvider> themeProvider;
        // Whether a tray host runs, asked at each close of the main user interface (before the about
        // window, after a helpdesk page, and the child flows' closes): without one the main window stays,
        // since no tray icon could open it again. None: the container always closes.
        std::function<bool()> trayHostAvailable;
    };

    static std::shared_ptr<MainTabBarFlowController> create(Dependencies dependencies);
    ~MainTabBarFlowController() override;

    // What the tab bar's model does through the flow: "Exit" and the helpdesk's pages.
    MainTabBarShellActions shellActions();
    // The container holds the tab bar: the flow takes both, and the home tab is filled. The flows close
    // the container through a stand-in that keeps the main window without a tray host (when the
    // dependencies say how to know).
    void mainTabBarDidLoad(MainTabBarViewController& tabBar, QtRootUIContainer& container);
    // Makes the settings tab's flow over the application's services (none: the settings tab keeps its
    // placeholder).
    using PreferencesTabBarFlowMaker = std::function<std::shared_ptr<PreferencesTabBarFlowController>()>;
    void setPreferencesTabBarFlowMaker(PreferencesTabBarFlowMaker maker) { m_preferencesTabBarFlowMaker = std::move(maker); }
    // Puts the settings tab's tab bar in the main tab bar: made through its wireframe, filled by the
    // settings tab's flow (made now on first use). Nothing without a maker.
    void loadPreferencesTabBar(MainTabBarViewController& tabBar);
    // The settings tab's flow once it was made, else null.
    const std::shared_ptr<PreferencesTabBarFlowController>& preferencesTabBarFlowController() const { return m_preferencesTabBarFlowController; }
    // What the skipped-files screen lists and acts on, once the services exist (until then it cannot be
    // presented).
    void setSkippedFilesDependencies(std::shared_ptr<const SkippedFilesDependencies> dependencies);
    bool hasSkippedFilesDependencies() const { return m_skippedFilesDependencies != nullptr; }

    // MainTabBarFlowControllerProtocol.
    void didSelectTab(int index) override;
    void showAbout() override;
    void close() override { FlowController<MainTabBarViewController>::close(); }
    // NavigationFlowControllerDelegate (and the tab bar's drives tip): on the next turn of the main queue.
    void showDrives() override;
    void showSkippedFiles() override;

    // Opens the helpdesk page of the path (the helpdesk's address followed by it), then closes the main
    // user interface; an empty path only closes it.
    void openHelpdeskArticle(const std::string& path);
    // The settings tab with its offline-folders page (when the page is listed).
    void showManageOfflineFolders();
    // The home tab's usage event.
    void sendHomeTabPressed(ActionSource source);

    HomeFlowController& homeFlowController() const { return *m_homeFlowController; }
    SkippedFilesFlowController& skippedFilesFlowController() const { return *m_skippedFilesFlowController; }
    AboutFlowController& aboutFlowController() const { return *m_aboutFlowController; }
    // The about window once it was shown, else null.
    AboutViewWindowController* aboutWindow() const { return m_aboutWindow.get(); }

private:
    explicit MainTabBarFlowController(Dependencies dependencies);
    // Selects the tab after the shown tab allowed it to be left.
    void selectTabWithLeaveCheck(int index, std::function<void()> then);
    // A new settings tab bar under the parent (the main tab bar's page area), filled by the settings tab's
    // flow; null without a maker.
    QWidget* makePreferencesTabBar(QWidget* parent);
    // A new skipped-files screen under the parent (the tab bar), its flow wired; null without services.
    QWidget* makeSkippedFiles(QWidget* parent);

    // Set once in the constructor.
    const Dependencies m_dependencies;
    std::shared_ptr<HomeFlowController> m_homeFlowController;
    std::shared_ptr<SkippedFilesFlowController> m_skippedFilesFlowController;
    std::shared_ptr<AboutFlowController> m_aboutFlowController;
    // Main queue only.
    std::shared_ptr<const SkippedFilesDependencies> m_skippedFilesDependencies;
    PreferencesTabBarFlowMaker m_preferencesTabBarFlowMaker;
    std::shared_ptr<PreferencesTabBarFlowController> m_preferencesTabBarFlowController;  // made on first use
    std::unique_ptr<AboutViewWindowController> m_aboutWindow;  // made on first use
    std::unique_ptr<TrayHostAwareContainer> m_trayHostAwareContainer;  // the flows' container, when made
};
