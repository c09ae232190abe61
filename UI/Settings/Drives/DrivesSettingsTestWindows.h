// The test harness's view of the Drives and Offline folders pages before the settings window's tab bar
// holds them: each page in a window of its own ("DrivesView-Window", "OfflineFoldersView-Window") over
// the harness's world of the scenario, so the screenshot walk shows them.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

class AlertDisplay;
class DrivesSettingsHarness;
class DrivesFlowController;
class ConfigureDrivePresenter;
class QWidget;

// Main queue only. Owner: the application's user interface in test mode; the windows live as long as it.
class DrivesSettingsTestWindows {
public:
    enum class Page { drives, offlineFolders };

    // systemAlerts: the application's dialogs (the forced eject); must outlive the windows.
    DrivesSettingsTestWindows(const nlohmann::json& drivesScenario, const nlohmann::json& offlineFoldersScenario,
                              std::shared_ptr<AlertDisplay> systemAlerts, bool uiTestsMode);
    ~DrivesSettingsTestWindows();

    void show(Page page);

private:
    // Set once in the constructor.
    const std::shared_ptr<DrivesSettingsHarness> m_harness;
    std::shared_ptr<ConfigureDrivePresenter> m_configureDrive;
    std::shared_ptr<DrivesFlowController> m_flow;
    std::unique_ptr<QWidget> m_drivesWindow;
    std::unique_ptr<QWidget> m_offlineFoldersWindow;
};
