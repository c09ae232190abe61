// The settings window: the tab bar of the pages Drives, Manage offline folders (only while the cloud
// configuration allows offline folders, then always second), Preferences and Help, with the window's
// in-window alerts and dialogs. The Drives and offline-folders pages come from makers plugged in by the
// application; until then a plain placeholder page stands in for each.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "Components/Help/HelpFlowController.h"
#include "Components/Preferences/PreferencesDependencies.h"
#include "Components/Preferences/PreferencesViewModel.h"
#include "UI/Settings/SettingsPage.h"

class HelpViewController;
class InWindowMessages;
class PreferencesTabBarViewController;
class PreferencesViewController;

// Main queue only. A top-level window when made without a parent, else a page of its parent.
class SettingsWindow final : public QWidget {
public:
    static constexpr const char* kOwner = "PreferencesWindow";

    // Makes a page under the given parent (SettingsPageItem::wrap turns any widget into one); empty
    // makers give the placeholder page.
    using PageMaker = std::function<SettingsPage(QWidget* parent)>;

    struct Dependencies {
        PreferencesDependencies preferences;
        std::shared_ptr<LocalizationAvailability> localization;  // none: the language may be chosen
        std::function<void()> restartApplication;
        std::function<void()> closeRootUIContainer;  // closes the window or popover that shows the pages
        // The Help page's collaborators (the contact-support models' centres are the window's own).
        std::shared_ptr<OVURLOpener> urlOpener;
        std::function<bool()> hasAccounts;
        std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater;  // the debug-logging switch; prepares the logs of a message
        std::shared_ptr<OVSupportLogsProviderProtocol> supportLogProvider;
        std::function<bool()> isInterfaceEnabled;
        HelpAddresses helpAddresses;
    };

    // Indices of the pages in the window's standard list (with the offline-folders page).
    enum class Page { drives, offlineFolders, preferences, help };

    explicit SettingsWindow(Dependencies dependencies, PageMaker drivesPage = {}, PageMaker offlineFoldersPage = {},
                            QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Adds or removes the offline-folders page; the shown page stays selected.
    void setOfflineFoldersAllowed(bool allowed);
    // Shows the page (after the shown page's leave confirmation); false (and nothing happens) when it is
    // not listed.
    bool showPage(Page page);

    PreferencesTabBarViewController& tabBar() const { return *m_tabBar; }
    PreferencesViewController& preferencesPage() const { return *m_preferences; }
    HelpViewController& helpPage() const { return *m_help; }
    HelpFlowController& helpFlow() const { return *m_helpFlow; }
    const std::shared_ptr<InWindowMessages>& messages() const { return m_messages; }

private:
    void reloadPages();

    // Set once in the constructor.
    const Dependencies m_dependencies;
    const std::shared_ptr<InWindowMessages> m_messages;
    PreferencesTabBarViewController* m_tabBar;
    std::unique_ptr<HelpFlowController> m_helpFlow;
    SettingsPage m_drives;
    SettingsPage m_offlineFolders;
    PreferencesViewController* m_preferences;
    HelpViewController* m_help;
    // Main queue only.
    bool m_offlineFoldersAllowed = false;
};
