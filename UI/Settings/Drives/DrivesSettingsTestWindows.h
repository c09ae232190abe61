// The test harness's view of the Drives and Offline folders pages before the settings window's tab bar
// holds them: each page in a window of its own ("DrivesView-Window", "OfflineFoldersView-Window") over
// the harness's mocks of the scenario, so the screenshot walk shows them. The drives' advanced windows
// come from the drives page's row menu over the drives scenario's hosts and connected folders (and its
// "advanced" world); with
// "advanced" among the requested windows the walk opens two of them as a user would (the connection
// details of a drive with an appliance, "AdvancedWindow-ConnectionDetails"; the connected folders of
// another, "AdvancedWindow-ConnectedFolders") and that page's connected-folder picker over a volume
// made in a temporary folder ("ConnectedFolderPicker").
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

class AdvancedProvidersFactoryMock;
class AlertDisplay;
class OnboardingTipsStorage;
class QTemporaryDir;
class DriveFolderOpening;
class DriveProviderMock;
class OfflineFoldersProviderMock;
class UploadingFilesMigratorMock;
class DrivesFlowController;
class ConfigureDrivePresenter;
class QWidget;

// Main queue only. Owner: the application's user interface in test mode; the windows live as long as it.
class DrivesSettingsTestWindows {
public:
    enum class Page { drives, offlineFolders };

    // systemAlerts: the application's dialogs (the forced eject); must outlive the windows.
    // tipsStorage: the test run's onboarding tips (the scenario's), which the drives page's tip asks and
    // marks done; none: no tip shows. fileSystemInteractor: opens the pages' drives and folders (none:
    // nothing opens).
    DrivesSettingsTestWindows(const nlohmann::json& drivesScenario, const nlohmann::json& offlineFoldersScenario,
                              std::shared_ptr<AlertDisplay> systemAlerts, bool uiTestsMode,
                              std::shared_ptr<OnboardingTipsStorage> tipsStorage = nullptr,
                              std::shared_ptr<DriveFolderOpening> fileSystemInteractor = nullptr);
    ~DrivesSettingsTestWindows();

    void show(Page page);
    // The walk's advanced windows and picker (above); tries again while the drives page has not loaded.
    void openAdvancedWindows(int attemptsLeft = 40);
    // The Drives page (in its window); for tests.
    class DrivesViewController* drivesPage() const { return m_drivesPage; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DriveProviderMock> m_harness;
    const std::shared_ptr<OfflineFoldersProviderMock> m_offlineFolders;
    const std::shared_ptr<UploadingFilesMigratorMock> m_migrator;
    std::shared_ptr<ConfigureDrivePresenter> m_configureDrive;
    std::shared_ptr<DrivesFlowController> m_flow;
    std::shared_ptr<class OnboardingTipsCenter> m_tips;
    std::unique_ptr<QWidget> m_drivesWindow;
    std::unique_ptr<QWidget> m_offlineFoldersWindow;
    std::shared_ptr<AdvancedProvidersFactoryMock> m_advanced;
    std::unique_ptr<QTemporaryDir> m_pickerVolume;
    class DrivesViewController* m_drivesPage = nullptr;
    class AdvancedWindowFlowController* m_newestAdvancedWindow = nullptr;  // the flow owns it
};
