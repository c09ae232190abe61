// The settings tab bar in a window of its own, for the test harness's screenshot windows and the settings
// pages' tests without a main window: the tab bar made through its wireframe and filled by the settings
// tab's flow, which the window keeps as long as it lives. In the main window the main tab bar's flow
// makes the tab bar itself.
#pragma once

#include <memory>

#include <QWidget>

class PreferencesTabBarFlowController;
class PreferencesTabBarViewController;

// Main queue only. A top-level window when made without a parent (the main user interface's content
// size, white), else a page of its parent.
class SettingsWindow final : public QWidget {
public:
    static constexpr const char* kOwner = "PreferencesWindow";

    explicit SettingsWindow(std::shared_ptr<PreferencesTabBarFlowController> flow, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    PreferencesTabBarFlowController& flow() const { return *m_flow; }
    PreferencesTabBarViewController& tabBar() const { return *m_tabBar; }

private:
    // Set once in the constructor.
    const std::shared_ptr<PreferencesTabBarFlowController> m_flow;
    PreferencesTabBarViewController* m_tabBar;  // a child
};
