#include "UI/Settings/Drives/DrivesSettingsTestWindows.h"

#include <QVBoxLayout>
#include <QWidget>

#include "Common/Logger/Logger.h"
#include "Components/DrivesSettings/DrivesFlowController.h"
#include "Components/DrivesSettings/DrivesSettingsHarness.h"
#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Components/DrivesSettings/ManageOfflineFoldersViewModel.h"
#include "UI/Kit/AccessibilityIdentifier.h"
#include "UI/Settings/Drives/BannerAlertCenter.h"
#include "UI/Settings/Drives/ConfigureDrivePresenter.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/Drives/WindowDialogCenter.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"

namespace {

// The main window's content size: the pages fill it.
constexpr int kWidth = 455;
constexpr int kHeight = 576;

std::unique_ptr<QWidget> hostWindow(const char* identifier)
{
    auto window = std::make_unique<QWidget>();
    AccessibilityIdentifier::set(*window, identifier);
    window->setWindowTitle(QString::fromUtf8(identifier));
    window->resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return window;
}

}  // namespace

DrivesSettingsTestWindows::DrivesSettingsTestWindows(const nlohmann::json& drivesScenario, const nlohmann::json& offlineFoldersScenario,
                                                     std::shared_ptr<AlertDisplay> systemAlerts, bool uiTestsMode)
    : m_harness(DrivesSettingsHarness::make(drivesScenario, offlineFoldersScenario))
{
    auto drivesAlerts = std::make_shared<BannerAlertCenter>();
    DrivesFlowController::Callbacks callbacks;
    callbacks.startNewDriveLoginSession = [] { Logger::sharedLogger()->info("Test harness: new drive sign-in"); };
    m_configureDrive = std::make_shared<ConfigureDrivePresenter>(
        [harness = m_harness](const std::shared_ptr<Drive>&) { return harness->configurer(); }, systemAlerts);
    callbacks.presentConfigureDrive = [presenter = std::weak_ptr<ConfigureDrivePresenter>(m_configureDrive)](
                                          const std::shared_ptr<Drive>& drive, bool previouslyConnected) {
        if (auto shown = presenter.lock())
            shown->present(drive, previouslyConnected);
    };
    m_flow = std::make_shared<DrivesFlowController>(std::move(callbacks), nullptr, drivesAlerts);
    m_drivesWindow = hostWindow("DrivesView-Window");
    auto dialogs = std::make_shared<WindowDialogCenter>(m_drivesWindow.get());
    auto drivesModel = DrivesViewModel::create({m_harness->connector(), m_harness->remover(), m_harness->unsyncedFilesCounter(),
                                                m_harness->migrator(), m_harness->folderOpener(), nullptr, dialogs, drivesAlerts,
                                                std::move(systemAlerts), uiTestsMode, nullptr},
                                               m_flow);
    auto* drivesPage = new DrivesViewController(m_harness->drivesProvider(), drivesModel);
    drivesAlerts->attach(drivesPage->alertBanner());
    drivesPage->setConfirmOpenConfigureDrive([presenter = std::weak_ptr<ConfigureDrivePresenter>(m_configureDrive)](
                                                 std::function<void(bool)> completion) {
        if (auto shown = presenter.lock())
            shown->confirmClose(std::move(completion));
        else
            completion(true);
    });
    m_drivesWindow->layout()->addWidget(drivesPage);

    auto foldersAlerts = std::make_shared<BannerAlertCenter>();
    auto foldersModel = std::make_shared<ManageOfflineFoldersViewModel>(ManageOfflineFoldersViewModel::Collaborators{
        m_harness->offlineFoldersManager(), m_harness->folderOpener(), foldersAlerts, nullptr, uiTestsMode, nullptr});
    auto* foldersPage = new ManageOfflineFoldersViewController(m_harness->offlineFoldersProvider(), foldersModel);
    foldersAlerts->attach(foldersPage->alertBanner());
    m_offlineFoldersWindow = hostWindow("OfflineFoldersView-Window");
    m_offlineFoldersWindow->layout()->addWidget(foldersPage);
}

DrivesSettingsTestWindows::~DrivesSettingsTestWindows() = default;

void DrivesSettingsTestWindows::show(Page page)
{
    auto& window = page == Page::drives ? m_drivesWindow : m_offlineFoldersWindow;
    window->show();
    window->raise();
}
