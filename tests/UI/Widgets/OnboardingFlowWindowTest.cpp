// The onboarding flow with its Qt window offscreen: the tutorial's window as it opens (size, title,
// role, pages; its pictures in ui-screenshots/onboarding-flow), what closing it records and that the close
// handler runs once; and the Office handler, which shows the tutorial before co-editing and goes on with
// co-editing once the tutorial has closed (at once when it is not due).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Components/OpenFileManager/Handlers/OfficeFileHandler.h"
#include "Components/UIKit/Onboarding/InMemoryOnboardingPagesStorage.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"
#include "UI/Kit/Views/PageControl.h"
#include "UI/Main/Onboarding/OnboardingPageController.h"
#include "UI/Main/Onboarding/OnboardingPageViewController.h"
#include "UI/Main/Onboarding/OnboardingPageWindowController.h"
#include "UI/Main/Onboarding/QtOnboardingPageWindows.h"

using namespace std::chrono_literals;

namespace {

using G = OnboardingPageGroupId;

// Finds the window by object name among the visible top-level widgets, so a hidden window counts
// as gone. The tests rely on the null result as proof that the tutorial has closed or was not
// offered.
OnboardingPageWindowController* shownOnboardingWindow()
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == OnboardingPageWindowController::kAccessibilityIdentifier && widget->isVisible())
            return dynamic_cast<OnboardingPageWindowController*>(widget);
    return nullptr;
}

// The page the window shows now (each page is a controller of its own).
OnboardingPageViewController& currentPage(OnboardingPageWindowController& window)
{
    // The content controller swaps its current page as the flow moves on, so the tests call this
    // again after each click instead of keeping the reference from an earlier page.
    auto* controller = dynamic_cast<OnboardingPageController*>(window.contentViewController());
    EXPECT_NE(controller, nullptr);
    EXPECT_NE(controller->currentViewController(), nullptr);
    return *controller->currentViewController();
}

// Looks through all descendants of the window, not just its direct children, and needs both the
// type and the object name to match. The identifier is printed when nothing is found.
template <typename Widget>
Widget& child(QWidget& window, const char* identifier)
{
    auto* found = window.findChild<Widget*>(identifier);
    EXPECT_NE(found, nullptr) << identifier;
    return *found;
}

// The tags of the page dots under the pages, and the tag of the selected one (-1: none).
std::pair<std::vector<int>, int> pageDots(QWidget& window)
{
    // The tags keep the order in which Qt finds the dots, so comparing the whole vector checks
    // their order as well as their number. On the second of four pages the result is {0, 1, 2, 3}
    // with 1. Were two dots selected, the later one would be reported.
    std::vector<int> tags;
    int selected = -1;
    for (auto* dot : window.findChildren<PageControlIndicator*>("OnboardingPage-PageControlIndicator")) {
        tags.push_back(dot->tag());
        if (dot->isSelected())
            selected = dot->tag();
    }
    return {tags, selected};
}

// Writes the window's picture to ui-screenshots/onboarding-flow/<name>.png.
void writeScreenshot(QWidget& window, const std::string& name)
{
    // The root folder is a macro set by the build. Creating a folder that is already there does
    // nothing, and a picture of the same name is overwritten by the next run.
    const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "onboarding-flow";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

// The application has to exist before a test makes any widget, hence SetUp. TearDown matters when
// an ASSERT leaves a test early: a window still open would be found by shownOnboardingWindow() in
// the next test.
class OnboardingFlowWindow : public testing::Test {
protected:
    void SetUp() override { offscreenApplication(); }
    void TearDown() override { closeTopLevelWidgets(); }

    static OnboardingFlowController::Parts parts()
    {
        // The same "3.1" is given to the storages in the tests, and it shows up in the What's new
        // window's title.
        auto parts = QtOnboardingPageWindows::flowParts("3.1");
        parts.urlOpener = nullptr;  // learn more would start the desktop's browser
        parts.timeIntervalForNextPrompt = 86400;
        return parts;
    }
};

// Walks the whole tutorial: three clicks on Next lead from page 0 to page 3, the checkbox is
// ticked there, and Done closes the window. The storage is shared with the flow, so the test reads
// what the flow recorded directly from it.
TEST_F(OnboardingFlowWindow, TheTutorialsWindowOpensDueAndItsDoneButtonWithTheCheckboxEndsTheTutorial)
{
    auto storage = std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{G::collaborationTutorial}, "3.1");
    // Declared before the flow, whose close handler holds it by reference, so that it outlives the
    // flow.
    int closes = 0;
    auto flow = OnboardingFlowController::create(parts(), G::collaborationTutorial, storage, [&] { ++closes; });
    // No events are processed between create() and this lookup: the window is expected to be up
    // when create() returns.
    auto* window = shownOnboardingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(480, 539));
    EXPECT_EQ(window->windowTitle().toStdString(), "Orvane Desktop App");
    EXPECT_EQ(window->windowRole().toStdString(), "collaborationTutorial");
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    auto& next = child<QPushButton>(*window, "OnboardingPage-NextButton");
    EXPECT_EQ(currentPage(*window).titleLabel().text().toStdString(), "Learn how to collaborate");
    EXPECT_EQ(currentPage(*window).objectName(), "OnboardingPageViewController0");
    EXPECT_EQ(next.text().toStdString(), "How to co-edit?");
    // The condition is never true, so this runs the event loop for the full 50 ms and the false
    // result is ignored. It gives the window time to lay out and paint before it is grabbed.
    processEventsUntil([] { return false; }, 50ms);
    writeScreenshot(*window, "collaborationTutorial-first");

    // Every page shows its picture between its title and its text (no page is left half empty), and the
    // dots under it mark it among the four.
    QImage shown;
    // Each round checks a page and then clicks Next, so the rounds see pages 0, 1 and 2 and the
    // loop leaves the window on page 3. That last page is checked after the loop, because another
    // click there would press Done.
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(pageDots(*window), std::make_pair(std::vector<int>{0, 1, 2, 3}, page));
        auto& image = currentPage(*window).imageView();
        EXPECT_EQ(image.objectName(), "OnboardingPage-Image");
        ASSERT_FALSE(image.pixmap().isNull()) << "page " << page;
        EXPECT_EQ(image.pixmap().size(), OnboardingPageViewController::kImageSize) << "page " << page;
        // In the first round the previous picture is a null image, which differs from any loaded
        // one; from then on this catches a page that kept its predecessor's picture.
        EXPECT_NE(image.pixmap().toImage(), shown) << "page " << page << " shows the previous page's picture";
        shown = image.pixmap().toImage();
        QTest::mouseClick(&next, Qt::LeftButton);
    }
    ASSERT_FALSE(currentPage(*window).imageView().pixmap().isNull());
    EXPECT_EQ(pageDots(*window).second, 3);
    auto& checkbox = child<QCheckBox>(*window, "OnboardingPage-DontShowThisAgainCheckbox");
    ASSERT_TRUE(checkbox.isVisible());
    QTest::mouseClick(&checkbox, Qt::LeftButton);
    // Read before Done is clicked: ticking the checkbox alone must switch the tutorial off,
    // without waiting for the window to close.
    EXPECT_FALSE(storage->settingsFor(G::collaborationTutorial)->enabled);
    processEventsUntil([] { return false; }, 50ms);
    writeScreenshot(*window, "collaborationTutorial-last");
    EXPECT_EQ(next.text().toStdString(), "Done");
    QTest::mouseClick(&next, Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return closes == 1; }));
    EXPECT_EQ(shownOnboardingWindow(), nullptr);
    EXPECT_FALSE(storage->settingsFor(G::collaborationTutorial)->enabled);
    EXPECT_EQ(storage->settingsFor(G::collaborationTutorial)->attempts, 1);
    // The wait above ends at the first call of the close handler. These further 50 ms let a late
    // second call arrive, which would make the count 2.
    processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(closes, 1);
}

// Closing the window without going through its pages must also switch the group off. A second flow
// on the same storage then shows that the record is honoured.
TEST_F(OnboardingFlowWindow, TheWhatsNewWindowClosedByItsCloseButtonIsNotOfferedAgain)
{
    auto storage = std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{G::collaboration}, "3.1");
    int closes = 0;
    auto flow = OnboardingFlowController::create(parts(), G::collaboration, storage, [&] { ++closes; });
    auto* window = shownOnboardingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowRole().toStdString(), "collaboration");
    EXPECT_EQ(window->windowTitle().toStdString(), "Orvane Desktop App 3.1 - What's new");
    processEventsUntil([] { return false; }, 50ms);
    writeScreenshot(*window, "collaboration-first");
    window->close();
    EXPECT_TRUE(processEventsUntil([&] { return closes == 1; }));
    EXPECT_FALSE(storage->settingsFor(G::collaboration)->enabled);

    // The counter goes from 1 to 2 with no events processed in between, so the handler must run
    // inside create() itself when the group is not due.
    auto again = OnboardingFlowController::create(parts(), G::collaboration, storage, [&] { ++closes; });
    EXPECT_EQ(closes, 2) << "not due: closed at once";
    EXPECT_EQ(shownOnboardingWindow(), nullptr);
}

// Notes paths and addresses instead of opening them, so a test run starts no desktop programs.
class RecordingInteractor final : public FileSystemInteractor {
public:
    RecordingInteractor() : FileSystemInteractor(nullptr, DispatchQueue::global(), DispatchQueue::main()) {}
    std::vector<std::string> opened;
    void openFile(const std::string& localPath, const std::optional<DesktopApplication>&) override { opened.push_back(localPath); }
    void openURL(const std::string& address) override { opened.push_back(address); }
};

// The co-editing presentation, recording which co-editing dialogs were asked for.
class RecordingPresenter final : public CollaborationPresenting {
public:
    // Holds the document's local path for each request, in order, so its size tells how often
    // co-editing was asked for.
    std::vector<std::string> dialogs;
    bool restoreDialog(const std::string&) override { return false; }
    bool restoreSession(const std::string&) override { return false; }
    void showCollaborationDialog(CollaborationDialogViewModel viewModel, Confirm, Answer) override { dialogs.push_back(viewModel.localPath); }
    // This and the other empty overrides leave no trace. Should the handler take one of those ways
    // out, dialogs stays empty and the test fails when its wait runs out.
    void showDialog(const std::string&, const std::string&, const std::string&, const std::string&, Answer, const std::string&,
                    std::optional<Answer>) override
    {
    }
    void showFileTooBigDialog(const std::string&, const std::optional<OVFileLockOwner>&, const std::optional<std::string>&,
                              const std::optional<std::string>&, std::int64_t, bool, std::function<void()>) override
    {
    }
    void postNotification(const std::string&, const std::string&) override {}
    void startSession(std::shared_ptr<const CollaborationItem>, std::optional<DesktopApplication>) override {}
};

// Gives the same application for every extension, so the outcome does not depend on what is
// installed on the machine.
class FixedApplications final : public ApplicationsProvider {
public:
    FixedApplications() : ApplicationsProvider("com.orvane.OrvaneConnect.desktop") {}
    std::optional<DesktopApplication> defaultApplication(FileExtension) const override
    {
        return DesktopApplication{"standin-office.desktop", "/usr/share/applications/standin-office.desktop", "Stand-in Office", {"Office"},
                                  {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}};
    }
};

// A double-clicked document with co-editing on, through the Office handler's checks.
TEST_F(OnboardingFlowWindow, TheOfficeHandlerGoesOnWithCoEditingOnceTheTutorialHasClosed)
{
    TemporaryFolder mount;
    std::filesystem::create_directories(mount.path() / "Shared");
    const auto document = (mount.path() / "Shared" / "Plan.docx").string();
    // The stream is a temporary that is destroyed at the end of the statement, so the text is
    // flushed and the file closed before the handler sees it.
    std::ofstream(document) << "PK plan";
    // Storage, presenter and handler are made anew in each round, so dialogs starts empty and
    // attempts starts at 0 both times.
    for (const bool due : {true, false}) {
        SCOPED_TRACE(due ? "tutorial due" : "tutorial switched off");
        auto storage = std::make_shared<InMemoryOnboardingPagesStorage>(std::vector<G>{G::collaborationTutorial}, "3.1");
        if (!due)
            storage->settingsFor(G::collaborationTutorial)->enabled = false;
        auto drives = std::make_shared<FixedDrives>();
        // The drive is mounted at the temporary folder, which puts Shared/Plan.docx inside it.
        drives->drives = {makeDrive("d1", mount.path().string())};
        auto integrations = std::make_shared<FixedIntegrations>();
        integrations->integrations = {makeIntegration("msword", "word-edit", 1, {{"editorName", "Word Online"}})};
        auto presenter = std::make_shared<RecordingPresenter>();
        OfficeFileHandler::Collaborators handlerParts;
        handlerParts.integrationsProvider = integrations;
        handlerParts.drivesProvider = drives;
        handlerParts.lockStatusFetcher = std::make_shared<FixedLocks>();
        handlerParts.fileSystemInteractor = std::make_shared<RecordingInteractor>();
        handlerParts.applicationsProvider = std::make_shared<FixedApplications>();
        handlerParts.preferencesUpdater = std::make_shared<MemorySettings>();
        handlerParts.notificationCenter = presenter;
        handlerParts.connectionMonitor = std::make_shared<SwitchedConnection>();
        handlerParts.onboardingPagesStorage = storage;
        handlerParts.onboardingFlow = parts();
        auto handler = OfficeFileHandler::create(handlerParts);

        handler->handle(document, FileExtension::wordProcessing);
        if (due) {
            OnboardingPageWindowController* window = nullptr;
            // The assignment inside the condition is intended: it keeps the window that ended the
            // wait. The wait is needed because the handler may show the tutorial only after
            // handle() has returned.
            ASSERT_TRUE(processEventsUntil([&] { return (window = shownOnboardingWindow()); }));
            EXPECT_EQ(window->windowRole().toStdString(), "collaborationTutorial");
            processEventsUntil([] { return false; }, 100ms);
            EXPECT_TRUE(presenter->dialogs.empty()) << "co-editing waits for the tutorial";
            // Skipped on its first page.
            QTest::mouseClick(&child<QPushButton>(*window, "OnboardingPage-BackButton"), Qt::LeftButton);
        }
        // Both rounds meet here: with the tutorial due the dialog follows its closing, otherwise
        // it follows handle() directly.
        ASSERT_TRUE(processEventsUntil([&] { return !presenter->dialogs.empty(); }));
        EXPECT_EQ(presenter->dialogs, std::vector<std::string>{document});
        EXPECT_EQ(shownOnboardingWindow(), nullptr);
        EXPECT_FALSE(storage->settingsFor(G::collaborationTutorial)->enabled);
        // The tutorial is off at this point in both rounds, so attempts is what tells them apart:
        // 1 after it was shown, 0 when it was off from the start.
        EXPECT_EQ(storage->settingsFor(G::collaborationTutorial)->attempts, due ? 1 : 0);

        // The next document: the tutorial is off, co-editing goes on at once.
        handler->handle(document, FileExtension::wordProcessing);
        // Waits for two entries, since the one left by the first call would already satisfy a
        // check for a non-empty list.
        ASSERT_TRUE(processEventsUntil([&] { return presenter->dialogs.size() == 2; }));
        EXPECT_EQ(shownOnboardingWindow(), nullptr);
    }
}

}  // namespace
