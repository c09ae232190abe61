/*
 * Wires the Drives and Offline folders pages to mocks built from two JSON scenarios and gives each
 * page a window of its own. The constructor builds in dependency order: mocks, presenter and
 * callbacks first, then the flow that takes the callbacks, the view model that takes the flow, and
 * last the page. Showing the drives window can go on to open advanced windows by triggering the
 * page's own menu items. The flow's callback leaves each window it makes in
 * m_newestAdvancedWindow, where the code that triggered the item picks it up straight afterwards,
 * so the window must be made within the trigger call.
 */
#include "UI/Settings/Drives/DrivesSettingsTestWindows.h"

#include <cstdlib>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/AdvancedProvidersFactoryMock.h"
#include "Components/DrivesSettings/DrivesFlowController.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/DrivesSettings/OfflineFoldersProviderMock.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/UploadingFilesMigratorMock.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Components/DrivesSettings/ManageOfflineFoldersViewModel.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/DrivesWireframe.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Settings/Advanced/AdvancedWindowFlowController.h"
#include "UI/Settings/Advanced/ConnectedFolderPickerDialog.h"
#include "UI/Settings/Advanced/ConnectedFoldersViewController.h"
#include "UI/Settings/Drives/BannerAlertCenter.h"
#include "UI/Settings/Drives/ConfigureDrivePresenter.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/Drives/WindowDialogCenter.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"

namespace {

// The main window's content size: the pages fill it.
constexpr int kWidth = 455;
constexpr int kHeight = 576;

// Asks the environment anew on each call. It is a substring match, so "drives,advanced" turns the
// walk on; an unset variable gives false, tested first because a std::string can't be built from
// null.
bool advancedWindowsRequested()
{
    const char* windows = std::getenv("ORVANE_UI_WINDOWS");
    return windows && std::string(windows).find("advanced") != std::string::npos;
}

// The window comes with an empty layout without margins. Callers add their page through layout(),
// which makes the page fill the window and the window its owner.
std::unique_ptr<QWidget> hostWindow(const char* identifier)
{
    // A screen that presents over itself, as the main window's: the configure-drive dialog slides over it.
    std::unique_ptr<QWidget> window = std::make_unique<BaseViewController>();
    AccessibilityIdentifier::set(*window, identifier);
    window->setWindowTitle(QString::fromUtf8(identifier));
    window->resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return window;
}

}  // namespace

// The offline folders mock is built from the drives of m_harness, which works because the header
// declares m_harness first: members are initialised in that order, whatever the order written
// here.
DrivesSettingsTestWindows::DrivesSettingsTestWindows(const nlohmann::json& drivesScenario, const nlohmann::json& offlineFoldersScenario,
                                                     std::shared_ptr<AlertDisplay> systemAlerts, bool uiTestsMode,
                                                     std::shared_ptr<OnboardingTipsStorage> tipsStorage,
                                                     std::shared_ptr<DriveFolderOpening> fileSystemInteractor)
    : m_harness(DriveProviderMock::make(drivesScenario)),
      m_offlineFolders(OfflineFoldersProviderMock::make(offlineFoldersScenario, m_harness->drives(false))),
      m_migrator(std::make_shared<UploadingFilesMigratorMock>(*Scenario::defaultScenario()))
{
    // Without a storage m_tips stays null, and the page then returns early when it is time to
    // offer a tip.
    if (tipsStorage)
        m_tips = OnboardingTipsCenter::create(std::move(tipsStorage), std::make_shared<QtOnboardingTipPresenter>());
    // Made before the page because the flow and the view model both need it; its banner is
    // attached once the page exists.
    auto drivesAlerts = std::make_shared<BannerAlertCenter>();
    DrivesFlowController::Callbacks callbacks;
    callbacks.startNewDriveLoginSession = [] { Logger::sharedLogger()->info("Test harness: new drive sign-in"); };
    // systemAlerts is copied here and moved only into the view model below, its last use.
    m_configureDrive = std::make_shared<ConfigureDrivePresenter>(
        [harness = m_harness](const std::shared_ptr<Drive>& drive) { return harness->configurer(drive); }, systemAlerts);
    // The flow holds this callback, so the presenter is captured weakly: the callback doesn't
    // prolong its life and does nothing once it is gone.
    callbacks.presentConfigureDrive = [presenter = std::weak_ptr<ConfigureDrivePresenter>(m_configureDrive)](
                                          const std::shared_ptr<Drive>& drive, bool previouslyConnected) {
        if (auto shown = presenter.lock())
            shown->present(drive, previouslyConnected);
    };
    m_advanced = AdvancedProvidersFactoryMock::make(drivesScenario);
    // The picker's drive: the scenario's first mounted drive, its volume a folder made for the walk.
    m_pickerVolume = std::make_unique<QTemporaryDir>();
    // Without a temporary folder this stays empty: no folders are made and the picker's drive gets
    // an empty mount point.
    std::string volume = m_pickerVolume->isValid() ? m_pickerVolume->path().toStdString() + "/Work" : "";
    // With an error code create_directories reports failure instead of throwing, so a folder that
    // can't be made doesn't stop the constructor. Missing parents are made too: "Projects/Site"
    // creates Work and Projects on its way.
    std::error_code ignored;
    for (const char* folder : {"Private/ann.lee/Notes", "Projects/Site", "Projects/Archive", "Shared/Team", "Sharedfolder"})
        if (!volume.empty())
            std::filesystem::create_directories(std::filesystem::path(volume) / folder, ignored);
    // Runs for each advanced window the flow asks for. It uses this object through a bare pointer,
    // so the flow must not call it after this object is destroyed; the mock factory is shared and
    // kept alive by the capture.
    callbacks.makeAdvancedWindow = [this, advanced = m_advanced, uiTestsMode, volume](const std::shared_ptr<Drive>& drive) {
        AdvancedWindowFlowController::Dependencies dependencies;
        dependencies.drive = drive;
        dependencies.hostsProvider = advanced->hostsProviderFor(drive);
        dependencies.hostsSupervisor = advanced->hostsSupervisor();
        dependencies.connectedFoldersProvider = advanced->connectedFoldersProviderFor(drive);
        dependencies.connectedFoldersManager = advanced->connectedFoldersManager();
        dependencies.folderOpener = advanced->folderOpener();
        // The mount point is changed on a copy, as the drive itself is shared with the window and
        // the mocks.
        auto pickerDrive = std::make_shared<Drive>(*drive);
        pickerDrive->mountPoint = volume;
        dependencies.picker.mountedDrives = [pickerDrive] { return ConnectedFolderPicker::Drives{pickerDrive}; };
        // The picker passes its own copy of the drive; the argument is ignored and the mock is
        // asked about the original.
        dependencies.picker.isConnectedCloudFolder = [advanced, drive](const std::string& cloudPath, const Drive&) {
            return advanced->isConnectedCloudFolder(cloudPath, *drive);
        };
        dependencies.isApplianceAvailable = [advanced](const Drive& owner) { return advanced->isApplianceAvailable(owner); };
        dependencies.uiTestsMode = uiTestsMode;
        auto made = std::make_unique<AdvancedWindowFlowController>(std::move(dependencies));
        // Recorded before ownership goes to the caller; openAdvancedWindows reads it.
        m_newestAdvancedWindow = made.get();
        return made;
    };
    m_flow = std::make_shared<DrivesFlowController>(std::move(callbacks), nullptr, drivesAlerts);
    m_drivesWindow = hostWindow("DrivesView-Window");
    auto dialogs = std::make_shared<WindowDialogCenter>(m_drivesWindow.get());
    auto drivesModel = DrivesViewModel::create({m_harness->connector(), m_harness->remover(), m_harness->unsyncedFilesCounter(),
                                                m_migrator, fileSystemInteractor, nullptr, dialogs, drivesAlerts,
                                                std::move(systemAlerts), uiTestsMode, nullptr},
                                               m_flow);
    drivesModel->setOnboardingTipsCenter(m_tips);
    // release() leaves the page without an owner until addWidget below gives it to the window.
    auto* drivesPage = DrivesWireframe().instantiator().instantiate<DrivesViewController>(m_harness->drivesProvider(), drivesModel, nullptr).release();
    drivesAlerts->attach(drivesPage->alertBanner());
    // The configure-drive dialog slides up over the window that shows this page.
    m_configureDrive->setHost([weakPage = QPointer<QWidget>(drivesPage)]() -> QWidget* { return weakPage; });
    // The page waits for an answer before it is left, so with the presenter gone the answer is yes
    // at once.
    drivesPage->setConfirmOpenConfigureDrive([presenter = std::weak_ptr<ConfigureDrivePresenter>(m_configureDrive)](
                                                 std::function<void(bool)> completion) {
        if (auto shown = presenter.lock())
            shown->confirmClose(std::move(completion));
        else
            completion(true);
    });
    m_drivesWindow->layout()->addWidget(drivesPage);
    m_drivesPage = drivesPage;

    auto foldersAlerts = std::make_shared<BannerAlertCenter>();
    auto foldersModel = std::make_shared<ManageOfflineFoldersViewModel>(ManageOfflineFoldersViewModel::Collaborators{
        m_offlineFolders->offlineFoldersManager(), fileSystemInteractor, foldersAlerts, nullptr, uiTestsMode, nullptr});
    auto* foldersPage = new ManageOfflineFoldersViewController(m_offlineFolders->offlineProvider(), foldersModel);
    foldersAlerts->attach(foldersPage->alertBanner());
    m_offlineFoldersWindow = hostWindow("OfflineFoldersView-Window");
    m_offlineFoldersWindow->layout()->addWidget(foldersPage);
}

// Defined here because the header only forward-declares types such as QTemporaryDir, and a
// unique_ptr needs the full type to delete its object. Members go in reverse order of declaration,
// so the windows are destroyed before the flow and the presenter.
DrivesSettingsTestWindows::~DrivesSettingsTestWindows() = default;

void DrivesSettingsTestWindows::show(Page page)
{
    auto& window = page == Page::drives ? m_drivesWindow : m_offlineFoldersWindow;
    window->show();
    window->raise();
    if (page == Page::drives && advancedWindowsRequested())
        openAdvancedWindows();
}

// An empty list counts as not loaded yet. With the default of 40 there are up to 40 waits of 50
// ms, about two seconds, and then the walk ends without opening anything.
void DrivesSettingsTestWindows::openAdvancedWindows(int attemptsLeft)
{
    if (!m_drivesPage)
        return;
    const auto items = m_drivesPage->items();
    if (items.empty()) {
        // The page is the timer's context object: if it is destroyed first, the retry is dropped.
        if (attemptsLeft > 0)
            QTimer::singleShot(50, m_drivesPage, [this, attemptsLeft] { openAdvancedWindows(attemptsLeft - 1); });
        return;
    }
    // As a user would: the row's menu, its "Advanced" item; the window made is the flow's newest.
    auto open = [this, &items](bool withAppliance, const char* identifier, int x) -> AdvancedWindowFlowController* {
        // Only the first row that is mounted and matches withAppliance is tried; if no window
        // comes of it, the result is null and later rows aren't looked at. Pending drives have no
        // drive and are passed over.
        for (int row = 0; row < static_cast<int>(items.size()); ++row) {
            const auto& drive = items[static_cast<std::size_t>(row)].drive;
            if (!drive || !items[static_cast<std::size_t>(row)].mounted || m_advanced->isApplianceAvailable(*drive) != withAppliance)
                continue;
            // Cleared first, so that a window left from an earlier call isn't taken for the result
            // of this one.
            m_newestAdvancedWindow = nullptr;
            if (auto* menu = m_drivesPage->contextMenu(row))
                for (auto* action : menu->actions())
                    if (action->text() == QString::fromStdString(DrivesStrings::contextMenuAdvanced()))
                        action->trigger();
            if (auto* made = m_newestAdvancedWindow; made && made->window()) {
                made->window()->setObjectName(QString::fromUtf8(identifier));
                made->window()->move(x, 40);
                return made;
            }
            return nullptr;
        }
        return nullptr;
    };
    open(true, "AdvancedWindow-ConnectionDetails", 40);
    // Placed at x 640, beside the first window at 40.
    if (auto* folders = open(false, "AdvancedWindow-ConnectedFolders", 640); folders && folders->connectedFoldersPage()) {
        // The connected-folders tab is the only one of this drive: the picker asks where a local folder goes.
        folders->connectedFoldersPage()->pickCloudFolder(QDir::homePath().toStdString() + "/Documents/Site Notes");
        // At the volume's root, where its Shared folder shows greyed out.
        if (auto* dialog = folders->picker()->dialog(); dialog && m_pickerVolume && m_pickerVolume->isValid())
            dialog->setDirectory(m_pickerVolume->path() + QStringLiteral("/Work"));
    }
}
