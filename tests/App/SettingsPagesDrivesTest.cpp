// The settings tab as the application assembles it, offscreen: the drives page over the real drives
// service (its store and pending-drives file on disk behind the real IPC server). A pending drive's
// "Connect" hands the stored pending drive (user name, domain, label, start folder) to the sign-in and
// closes the main window; a pending drive gone meanwhile starts nothing; removing it closes its sign-in.
// A drive's configure-drive dialog offers the drive's partner integrations in its co-editing options. A
// removal of a connected drive with unsynced files asks first.
#include <gtest/gtest.h>

#include <atomic>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

#include "App/Settings/AppSettingsPages.h"
#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/UnsyncedFilesCounting.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/SettingsWindow.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/Services/DrivesService/AcceptingSyncManager.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

// The sync status's count of a drive's files not yet in the cloud.
class UnsyncedFiles final : public UnsyncedFilesCounting {
public:
    std::int64_t numberOfUnsyncedFiles(const Drive& drive) override
    {
        asked.push_back(drive.driveUUID);
        return count;
    }
    std::int64_t count = 0;
    std::vector<std::string> asked;
};

class SilentAlertDisplay final : public AlertDisplay {
public:
    void present(const MessageProvider&, Completion) override {}
    void dismissCurrent() override {}
};

partnerkit::Integration integration(const std::string& appId, std::int64_t priority, const std::string& name, const std::string& actionType)
{
    auto made = partnerkit::Integration::fromJavaScriptRepresentation(
        {{"appId", appId}, {"entryActionId", "edit"}, {"text", name}, {"name", name}, {"actionType", actionType}, {"collaborationPriority", priority}});
    EXPECT_TRUE(made);
    return *made;
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneAppSettingsPagesTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

// The widget of that class under the parent (the classes have no meta-object of their own: findChild
// cannot tell them from any widget).
template <typename Widget>
Widget* childOfClass(QWidget* parent)
{
    for (auto* child : parent->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<Widget*>(child))
            return found;
    return nullptr;
}

QAction* actionNamed(QMenu* menu, const QString& text)
{
    if (menu)
        for (auto* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

class SettingsPagesDrives : public testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        m_ipc = std::make_unique<TestIPCServer>(m_folder.path() / "ipc");
        DKDrivesService::Collaborators serviceParts;
        serviceParts.server = m_ipc->server;
        serviceParts.desktopSyncManager = std::make_shared<AcceptingSyncManager>();
        serviceParts.driveSettingsStorage = openTestStore(m_folder.path());
        serviceParts.pendingDrivesFile = m_folder.path() / "PendingDrives.json";
        m_service = DKDrivesService::create(serviceParts);
        m_service->start();
        ASSERT_TRUE(m_ipc->start());

        OVPendingDriveConfiguration pending;
        pending.username = "ann";
        pending.domainUrl = "acme.example.com";
        pending.cloudStartPath = "/Projects";
        ASSERT_TRUE(m_service->addPendingDrive(pending, std::string("Team")));
        ASSERT_EQ(m_service->loadedPendingDrives().size(), 1u);
        m_pendingID = m_service->loadedPendingDrives().begin()->first;

        AppSettingsPages::Parts parts;
        parts.preferencesUpdater = m_preferences.updater;
        parts.logLevelUpdater = m_preferences.updater;
        parts.languageSettings = m_preferences.languageSettings;
        parts.drivesService = m_service;
        parts.startPendingDriveLogin = [this](const PendingDrive& drive) { started.push_back(drive); };
        parts.closeLoginSession = [this](const std::string& driveID) { closedSessions.push_back(driveID); };
        parts.closeRootUIContainer = [this] { ++rootClosed; };
        parts.systemAlerts = std::make_shared<SilentAlertDisplay>();
        parts.unsyncedFilesCounter = m_unsynced;
        parts.collaborationIntegrations = [this](const Drive& drive) {
            askedIntegrationsFor.push_back(drive.driveUUID);
            return integrations;
        };
        m_pages = AppSettingsPages::create(std::move(parts));
        m_window.reset(m_pages->makeSettingsWindow(nullptr));
        m_window->resize(640, 576);
        m_window->show();
        m_window->flow().showPage(PreferencesTabBarFlowController::Page::drives);
        m_page = childOfClass<DrivesViewController>(m_window.get());
        ASSERT_TRUE(m_page) << "the settings window has no drives page";
        m_page->refresh();
        ASSERT_TRUE(MainQueue::runUntil([&] { return m_page->items().size() == 1; }, 10s));
        ASSERT_FALSE(m_page->items()[0].isDrive());
    }
    // Stores the drive with a token beside the pending drive and waits until the page lists both; `row`
    // is the drive's.
    void storeAndList(const std::shared_ptr<Drive>& drive, int& row)
    {
        auto token = std::make_shared<Token>(Token{drive->driveUUID, "access", "acme.example.com", "refresh", 7, ""});
        std::atomic<bool> saved{false};
        m_service->saveDrive(drive, token, [&] { saved = true; }, nullptr);
        ASSERT_TRUE(MainQueue::runUntil([&] { return saved.load(); }, 10s));
        m_page->refresh();
        ASSERT_TRUE(MainQueue::runUntil([&] { return m_page->items().size() == 2; }, 10s));
        row = m_page->items()[0].isDrive() ? 0 : 1;
    }
    void TearDown() override
    {
        m_window.reset();
        m_pages.reset();
        MainQueue::drain();
    }

    TemporaryFolder m_folder{"orvane-settings-pages"};
    PreferencesWorld m_preferences;
    std::unique_ptr<TestIPCServer> m_ipc;
    std::shared_ptr<DKDrivesService> m_service;
    std::shared_ptr<AppSettingsPages> m_pages;
    std::unique_ptr<SettingsWindow> m_window;
    DrivesViewController* m_page = nullptr;
    std::string m_pendingID;
    std::vector<PendingDrive> started;
    std::vector<std::string> closedSessions;
    std::vector<std::string> askedIntegrationsFor;
    std::vector<partnerkit::Integration> integrations;
    std::shared_ptr<UnsyncedFiles> m_unsynced = std::make_shared<UnsyncedFiles>();
    int rootClosed = 0;
};

}  // namespace

TEST_F(SettingsPagesDrives, APendingDrivesConnectStartsItsSignInWithWhatWasStoredAndClosesTheWindow)
{
    QAction* connect = actionNamed(m_page->contextMenu(0), "Connect");
    ASSERT_TRUE(connect);
    connect->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].driveID, m_pendingID);
    EXPECT_EQ(started[0].driveName, "Team");
    EXPECT_EQ(started[0].inputUsername.value_or("?"), "ann");
    EXPECT_EQ(started[0].inputDomainUrl.value_or("?"), "acme.example.com");
    EXPECT_EQ(started[0].cloudStartPath.value_or("?"), "/Projects");
    EXPECT_FALSE(started[0].requiresSSO);
    EXPECT_EQ(rootClosed, 1);
}

TEST_F(SettingsPagesDrives, APendingDriveRemovedMeanwhileStartsNoSignInAndItsRemovalClosesItsSignIn)
{
    QMenu* menu = m_page->contextMenu(0);
    // Removed elsewhere (the command-line tool) while the page still lists it.
    m_service->removePendingDrive(m_pendingID);
    QAction* connect = actionNamed(menu, "Connect");
    ASSERT_TRUE(connect);
    connect->trigger();
    EXPECT_TRUE(started.empty());

    // The next load no longer lists it: a sign-in still open for it closes.
    m_page->refresh();
    ASSERT_TRUE(MainQueue::runUntil([&] { return m_page->items().empty(); }, 10s));
    EXPECT_EQ(closedSessions, std::vector<std::string>{m_pendingID});
}

// The dialog's co-editing options come from the drive's partner integrations: those that open files and
// can co-edit are offered as the preferred integration, instead of the state that no app can co-edit.
TEST_F(SettingsPagesDrives, ADrivesConfigurationOffersItsPartnerIntegrationsForCoEditing)
{
    integrations = {integration("docs", 10, "Docs Online", "open"), integration("sheets", 10, "Sheets Online", "open"),
                    integration("viewer", 0, "Viewer", "open"), integration("share", 10, "Share", "link")};
    auto drive = Drive::make("Work", "5B1C2D3E-0000-4000-8000-0000000C0ED1", (m_folder.path() / "Work").string(), "", "ann",
                             "acme.example.com", "acme.example.com", "DEVICE-SETTINGS", "", 7);
    int row = -1;
    ASSERT_NO_FATAL_FAILURE(storeAndList(drive, row));

    QAction* configure = actionNamed(m_page->contextMenu(row), "Configure");
    ASSERT_TRUE(configure);
    configure->trigger();  // not connected: the dialog opens at once
    ConfigureDriveViewController* dialog = nullptr;
    ASSERT_TRUE(MainQueue::runUntil([&] {
        for (auto* window : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<ConfigureDriveViewController*>(window)
                                  ? dynamic_cast<ConfigureDriveViewController*>(window)
                                  : childOfClass<ConfigureDriveViewController>(window))
                dialog = found;
        return dialog != nullptr;
    }, 10s)) << "no configure-drive dialog";
    EXPECT_EQ(askedIntegrationsFor, std::vector<std::string>{drive->driveUUID});

    auto* preferred = dialog->findChild<QComboBox*>("PreferredIntegration-Face");
    auto* noApps = dialog->findChild<QLabel*>("ConfigureDriveView-NoCollaborationAppsLabel");
    ASSERT_TRUE(preferred && noApps);
    EXPECT_TRUE(preferred->isVisibleTo(dialog));
    EXPECT_FALSE(noApps->isVisibleTo(dialog)) << noApps->text().toStdString();
    QStringList offered;
    for (int index = 0; index < preferred->count(); ++index)
        offered << preferred->itemText(index);
    // Two share the top priority: no default, so Not set first, then the two that open files and co-edit.
    EXPECT_EQ(offered.join(";").toStdString(), "Not set;Docs Online;Sheets Online");
    dialog->window()->close();
}

// Removing a connected drive whose files have not all reached the cloud asks first, naming how many will
// be moved to the desktop; the count is the sync status's for that drive.
TEST_F(SettingsPagesDrives, RemovingAConnectedDriveWithUnsyncedFilesAsksFirstWithTheirCount)
{
    auto drive = Drive::make("Work", "5B1C2D3E-0000-4000-8000-0000000C0ED2", (m_folder.path() / "Work").string(), "", "ann",
                             "acme.example.com", "acme.example.com", "DEVICE-SETTINGS", "", 7);
    drive->mountStatus = true;
    int row = -1;
    ASSERT_NO_FATAL_FAILURE(storeAndList(drive, row));

    m_unsynced->count = 4;
    QAction* remove = actionNamed(m_page->contextMenu(row), "Remove");
    ASSERT_TRUE(remove);
    remove->trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(MainQueue::runUntil([&] {
        for (auto* widget : QApplication::allWidgets())
            if (auto* found = dynamic_cast<QMessageBox*>(widget); found && found->isVisible())
                box = found;
        return box != nullptr;
    }, 10s)) << "no confirmation";
    EXPECT_EQ(box->informativeText().toStdString(),
              "You have 4 files pending upload that will be moved to desktop if you remove 'Work'.");
    EXPECT_EQ(m_unsynced->asked, std::vector<std::string>{drive->driveUUID});
    box->close();
}
