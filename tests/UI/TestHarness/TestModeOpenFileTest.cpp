// Test mode's opening of a recent file from the home tab, offscreen, with the stand-in office program as
// the desktop's Office default in a private XDG home: the recents list over the "collaboration-open"
// scenario, its files going to the open-file manager that test mode builds over the scenario's mocks. A
// word-processing document shows the co-editing dialog (its image in ui-screenshots/test-mode-open-file),
// a plain-text file opens nothing, and a document the scenario's "locks" list goes to the office program
// without a dialog. The UI-action requester mock never answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "App/OpenFile/OpenFileManagerSetup.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/FileSystemInteractorMock.h"
#include "App/TestHarness/UIActionRequesterMock.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/Recents/HomeDependencies.h"
#include "Components/UIKit/TestHarness/RecentsFilesProviderMock.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "UI/Collaboration/Windows/QtCollaborationWindows.h"
#include "UI/Main/Home/RecentsViewController.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/StandInOffice/StandInDesktopEntries.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr const char* kDialogIdentifier = "CollaborationDialog-Window";
constexpr const char* kMountPoint = "/tmp/orvane-open-file/Work";

// One private desktop for the whole binary (GIO reads the XDG variables once per process).
class TestModeOpenFile : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_home = new TemporaryFolder;
        standin::usePrivateDesktop(s_home->path(), ORVANE_STANDIN_OFFICE);
    }
    static void TearDownTestSuite()
    {
        std::ofstream(control() / "release");
        delete s_home;
    }

protected:
    static std::filesystem::path control() { return s_home->path() / "control"; }
    // The files the stand-in office program was started with (it holds those that exist).
    static std::string officeProgramFiles()
    {
        return readWholeFile(control() / "holding").value_or("") + readWholeFile(control() / "failed").value_or("");
    }

    static TemporaryFolder* s_home;
};

TemporaryFolder* TestModeOpenFile::s_home = nullptr;

std::shared_ptr<const Scenario> collaborationOpenScenario()
{
    auto text = readWholeFile(std::filesystem::path(ORVANE_UI_SCENARIOS_DIR) / "collaboration-open.json");
    EXPECT_TRUE(text);
    auto scenario = Scenario::decode(text.value_or("{}"));
    EXPECT_TRUE(scenario) << scenario.error().description();
    return scenario ? *scenario : Scenario::defaultScenario();
}

void pump()
{
    MainQueue::drain();
    QApplication::processEvents();
}

std::vector<QWidget*> shownDialogs()
{
    std::vector<QWidget*> dialogs;
    for (auto* window : QApplication::topLevelWidgets())
        if (window->objectName() == kDialogIdentifier && window->isVisible())
            dialogs.push_back(window);
    return dialogs;
}

// The row whose title is the file name, clicked as a user clicks it.
bool clickRow(QListWidget& list, const QString& fileName)
{
    for (int row = 0; row < list.count(); ++row) {
        auto* cell = list.itemWidget(list.item(row));
        auto* title = cell ? cell->findChild<QLabel*>("HomeCell-Title") : nullptr;
        if (!title || title->text() != fileName)
            continue;
        list.scrollToItem(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
        return true;
    }
    return false;
}

}  // namespace

TEST_F(TestModeOpenFile, ARecentDocumentRunsTheCoEditingFlowOverTheScenariosMocks)
{
    offscreenApplication();
    auto scenario = collaborationOpenScenario();
    // As test mode wires the home tab: the scenario's drives, connection and tips.
    auto drives = DriveProviderMock::make(*scenario->drivesScenario());
    auto connection = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    auto setup = OpenFileManagerSetup::forTesting(scenario, [drives] { return drives->mountedDrives(); }, connection,
                                                  OnboardingScenarios::makeTipsStorage(*scenario));
    // The application's windows (without the application's event loop the setup would answer headless).
    setup.collaborationWindows = std::make_shared<QtCollaborationWindows>();
    HomeDependencies home;
    home.recentsProvider = std::make_shared<RecentsFilesProviderMock>(scenario);
    home.viewModel.connectionMonitor = connection;
    home.viewModel.fileSystemInteractor = std::make_shared<FileSystemInteractorMock>(*scenario, setup.make());
    home.viewModel.uiActionsRequester = std::make_shared<UIActionRequesterMock>();
    RecentsViewController view(home);
    view.resize(460, 560);
    view.show();
    auto* list = view.findChild<QListWidget*>("Recents-List");
    ASSERT_TRUE(list);
    ASSERT_TRUE(processEventsUntil([list] { return list->count() == 3; }, std::chrono::seconds(10))) << "the scenario's three recents";

    // Plain text is no co-editable kind: nothing opens, no dialog.
    ASSERT_TRUE(clickRow(*list, "Shopping list.txt"));
    processEventsUntil([] { return !shownDialogs().empty(); }, std::chrono::milliseconds(800));
    EXPECT_TRUE(shownDialogs().empty());
    EXPECT_EQ(officeProgramFiles(), "");

    // A word-processing document on the mounted drive: the co-editing dialog over the scenario's integrations.
    ASSERT_TRUE(clickRow(*list, "Launch plan.docx"));
    ASSERT_TRUE(processEventsUntil([] { return shownDialogs().size() == 1; }, std::chrono::seconds(10))) << "no co-editing dialog";
    auto* dialog = shownDialogs().front();
    processEventsUntil([] { return false; }, std::chrono::milliseconds(300));  // its first paint
    // Fixed in width: no row of the layout is squeezed.
    EXPECT_GE(dialog->height(), dialog->heightForWidth(dialog->width()));
    auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "test-mode-open-file";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dialog->grab().save(QString::fromStdString((folder / (std::string(kDialogIdentifier) + ".png")).string())));
    auto* title = dialog->findChild<QLabel*>("CollaborationDialog-Title");
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->text().isEmpty());
    // The scenario's default co-editing choice for word processing is proposed.
    auto* confirm = dialog->findChild<QPushButton*>("CollaborationDialog-ConfirmButton");
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->text().contains("Microsoft Word Online")) << confirm->text().toStdString();
    EXPECT_EQ(officeProgramFiles(), "") << "the document waits for the user's answer";
    dialog->hide();
    pump();

    // The scenario locks the third one for another user: no dialog, the document goes to the office program.
    ASSERT_TRUE(clickRow(*list, "Locked budget.docx"));
    const std::string locked = std::string(kMountPoint) + "/Plans/Locked budget.docx";
    EXPECT_TRUE(processEventsUntil([&locked] { return officeProgramFiles().find(locked) != std::string::npos; }, std::chrono::seconds(10)))
        << officeProgramFiles();
    EXPECT_TRUE(shownDialogs().empty());
    EXPECT_EQ(officeProgramFiles().find("Launch plan.docx"), std::string::npos);
}

TEST(UIActionRequesterMock, NeitherAPartnerIntegrationNorAShareIsEverAnswered)
{
    auto drive = Drive::make("Work", "UUID-1", kMountPoint, "", "ann", "a.test", "a.test", "dev", "", 7);
    struct Case {
        const char* name;
        PartnerIntegrationInvocation item;
        std::string sharedPath;
    };
    const Case cases[] = {
        {"an empty request", {}, ""},
        {"a document of a drive", {"mock-entryActionId", "mswopi", drive, {"entry-7"}, {}}, "/Plans/Launch plan.docx"},
        {"folders without a drive", {"mock-entryActionId", "gdoc", nullptr, {}, {"folder-1", "folder-2"}}, "/Plans"},
    };
    UIActionRequesterMock mock;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        int answers = 0;
        mock.invokePartnerIntegration(test.item, [&answers](std::optional<std::string>, std::optional<Error>) { ++answers; });
        mock.share(test.sharedPath, *drive, [&answers](std::optional<std::string>) { ++answers; });
        MainQueue::drain();
        EXPECT_EQ(answers, 0);
    }
}
