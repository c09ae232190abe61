// The co-editing windows offscreen, found by their identifiers: the dialog's dropdown confirms with the
// chosen entry, its buttons report the remember flag only when it has one; the session window shows the
// screen of its view model's state and follows the upload; and through the notification centre a session
// whose document uploads shows its window, asks before it closes, and opens the document locally when the
// user cancels co-editing.
#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

#include "Components/OpenFileManager/Handlers/OfficeFileHandler.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "UI/Collaboration/CollaborationNotificationCenter.h"
#include "UI/Collaboration/CollaborationSession.h"
#include "UI/Collaboration/Windows/CollaborationSessionViewController.h"
#include "UI/Collaboration/Windows/CollaborationViewController.h"
#include "UI/Collaboration/Windows/CollaborationWireframe.h"
#include "UI/Collaboration/Windows/ConfirmationViewController.h"
#include "UI/Collaboration/Windows/QtCollaborationWindows.h"
#include "UI/Kit/Dropdown/OptionsWithImageDropdownListViewController.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/StoryboardInstantiator.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"

using namespace std::chrono_literals;

namespace {

// Works the co-editing windows at several depths: single windows, then the ones
// CollaborationNotificationCenter opens and tracks, and last the path from OfficeFileHandler
// through the centre to the opened document. Fakes stand at the edges: ListedUploads feeds upload
// states in, RecordingInteractor catches what would be opened, and FixedIntegrations notes what is
// invoked. A test finds its window by name, clicks real widgets and turns the event loop until the
// effect shows, because closing and queued work finish on later turns. The fixture closes the
// top-level windows after each test, so that a lookup by name does not meet an earlier test's
// window.
template <typename Window>
Window* topLevel(const char* identifier)
{
    // Visible windows only, since a closed one can stay in the list until its deletion is carried
    // out. A widget with the right name but another type is passed over and the search goes on.
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == identifier && widget->isVisible())
            if (auto* window = dynamic_cast<Window*>(widget))
                return window;
    return nullptr;
}

// The test plays the uploader: it fills uploads for the question asked at the start and calls
// observer by hand for each later change. The drive id is ignored, so the list must hold just what
// the session should see. Only the latest observer is kept.
class ListedUploads final : public CollaborationUploadsProvider {
public:
    std::vector<CollaborationUpload> uploads;
    Observer observer;
    std::vector<CollaborationUpload> scheduledUploads(const std::string&) override { return uploads; }
    std::shared_ptr<void> observe(Observer callback) override
    {
        // Unlike a provider that reports at once, this one only stores the callback, so the first
        // state a window shows comes from scheduledUploads.
        observer = std::move(callback);
        return std::make_shared<int>(0);
    }
};

// Files and web addresses go into one list, so a comparison with a single expected entry also
// proves that nothing else was opened. The program asked for is not recorded.
class RecordingInteractor final : public FileSystemInteractor {
public:
    RecordingInteractor() : FileSystemInteractor(nullptr, DispatchQueue::global(), DispatchQueue::main()) {}
    std::vector<std::string> opened;
    void openFile(const std::string& localPath, const std::optional<DesktopApplication>&) override { opened.push_back(localPath); }
    void openURL(const std::string& address) override { opened.push_back(address); }
};

class CollaborationWindowsTest : public testing::Test {
protected:
    void SetUp() override { offscreenApplication(); }
    // Closes whatever a test leaves open, also when a failed ASSERT ended it early.
    void TearDown() override { closeTopLevelWidgets(); }
};

// Two entries, the limited one first: index 0 has hit its size limit and is disabled, index 1 can
// be chosen. Without a chosen integration the dialog offers the dropdown; with one it has its
// buttons instead. A prompt that is not empty adds the check box.
CollaborationDialogViewModel dialogModel(std::optional<partnerkit::Integration> chosen, std::string prompt)
{
    auto free = makeIntegration("msword", "e1", 1, {{"editorName", "Word Online"}});
    auto limited = makeIntegration("other", "e2", 1, {{"editorName", "Other"}, {"limitations", {{"sizeKB", 10}}}, {"limitationsHit", {{{"key", "sizeKB"}}}}});
    return {"/mnt/d1/Shared/Plan.docx", {{limited, std::nullopt, std::nullopt}, {free, std::nullopt, std::nullopt}}, std::move(chosen),
            "42", std::nullopt, std::move(prompt)};
}

}  // namespace

// The co-editing windows come from the "Collaboration" storyboard under their bare class names; the
// plain confirmation the windows show is one of them.
TEST_F(CollaborationWindowsTest, TheWindowsAreTheCollaborationStoryboardsScenes)
{
    CollaborationWireframe wireframe;
    EXPECT_EQ(wireframe.storyboard(), "Collaboration");
    for (const char* scene : {"CollaborationViewController", "CollaborationSessionViewController", "ConfirmationViewController"})
        EXPECT_TRUE(StoryboardInstantiator("Collaboration").hasScene(scene)) << scene;
    QtCollaborationWindows windows;
    int confirmed = 0;
    // The last argument, the cancel callback, is left empty; only the confirm button is pressed
    // here.
    windows.showConfirmation("Stop co-editing?", "The document stays open.", "Stop", "Keep", [&] { ++confirmed; }, {});
    auto* window = topLevel<ConfirmationViewController>("CollaborationConfirmation-Window");
    ASSERT_TRUE(window);
    // The callback runs within the click, so the count can be checked without turning the event
    // loop.
    window->confirmButton().click();
    EXPECT_EQ(confirmed, 1);
}

TEST_F(CollaborationWindowsTest, TheDropdownConfirmsWithTheChosenEntryAndADisabledOneDoesNothing)
{
    // Keeps each confirmation's entry index and remember flag, so the checks below see how many
    // came as well as what they held.
    std::vector<std::pair<std::optional<std::size_t>, std::optional<bool>>> confirmed;
    int closed = 0;
    QtCollaborationWindows windows;
    windows.showDialog(CollaborationDialogPresentation::forViewModel(dialogModel(std::nullopt, "")),
                       {[&](std::optional<std::size_t> entry, std::optional<bool> remember) { confirmed.emplace_back(entry, remember); },
                        [](std::optional<bool>) {}, [&] { ++closed; }});
    auto* dialog = topLevel<CollaborationViewController>("CollaborationDialog-Window");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->confirmButton().isVisible());
    auto* face = dialog->findChild<QLabel*>("Integration-Face");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text().toStdString(), "Co-edit in...");
    ASSERT_TRUE(dialog->dropdown());
    EXPECT_FALSE(dialog->dropdown()->isExpanded());
    // Clicks the label itself, as a user would, instead of expanding the dropdown from code.
    QTest::mouseClick(face, Qt::LeftButton);
    ASSERT_TRUE(dialog->dropdown()->isExpanded()) << "a click on the face opens the list";
    const QRect faceOnScreen(dialog->dropdown()->mapToGlobal(QPoint(0, 0)), dialog->dropdown()->size());
    const QRect listOnScreen = dialog->dropdown()->contentsWindow().geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a face from 100 with
    // height 30 ends at 129 and the list starts at 130.
    EXPECT_EQ(listOnScreen.top(), faceOnScreen.bottom() + 1) << "the list hangs under the face";
    EXPECT_EQ(listOnScreen.left(), faceOnScreen.left());
    EXPECT_EQ(listOnScreen.width(), 285);
    auto* list = dialog->dropdown()->contentsWindow().findChild<QTableView*>("Integration-List");
    ASSERT_TRUE(list);
    // The rows can arrive after the list has opened, so they are waited for before any is looked
    // up.
    ASSERT_TRUE(processEventsUntil([&] { return list->model()->rowCount() == 2; }));
    // Finds a row by the entry index in its accessible text, so the test does not depend on where
    // the list places the entry. An invalid index means that there is no such entry.
    const auto entry = [&](int index) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            auto cell = list->model()->index(row, 0);
            if (cell.data(Qt::AccessibleTextRole).toString() == QString("Integration-Entry-%1").arg(index))
                return cell;
        }
        return QModelIndex();
    };
    ASSERT_TRUE(entry(0).isValid());
    ASSERT_TRUE(entry(1).isValid());
    EXPECT_EQ(entry(1).data().toString(), "Co-edit in Word Online");
    // No flags at all means neither enabled nor selectable, so the view itself takes no choice
    // from this row.
    EXPECT_EQ(list->model()->flags(entry(0)), Qt::NoItemFlags) << "the size-limited entry";
    EXPECT_FALSE(entry(0).data(Qt::DecorationRole).isValid()) << "an integration has no image";
    // The pointer over the disabled entry shows its explanation.
    const QPoint overDisabled = list->visualRect(entry(0)).center();
    // Built by hand and sent to the viewport, which is where an item view receives its mouse
    // events. The local and the global position name the same point. sendEvent delivers before it
    // returns, so the popover can be checked right after it.
    QMouseEvent move(QEvent::MouseMove, QPointF(overDisabled), list->viewport()->mapToGlobal(QPointF(overDisabled)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    const auto& popovers = dialog->dropdownList()->popoverCenter();
    ASSERT_TRUE(popovers);
    ASSERT_TRUE(popovers->isShown());
    ASSERT_TRUE(popovers->tooltip());
    EXPECT_TRUE(popovers->tooltip()->descriptionLabel().text().startsWith("Co-editing options are either limited or unavailable"))
        << popovers->tooltip()->descriptionLabel().text().toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, overDisabled);
    EXPECT_TRUE(confirmed.empty());
    EXPECT_TRUE(dialog->dropdown()->isExpanded()) << "a click on a disabled entry changes nothing";
    // Goes past the list and its flags: the dialog has to refuse the disabled entry by itself.
    dialog->chooseEntry(0);
    EXPECT_TRUE(confirmed.empty());
    // Entry 1 is enabled, so one click both chooses and confirms; there is no separate confirm
    // button in this form of the dialog.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry(1)).center());
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].first, 1u);
    EXPECT_EQ(confirmed[0].second, false) << "the check box's state even in a plain dialog";
    // The window goes away on a later turn of the loop. Its closed callback must have run once by
    // then, not once for the choice and again for the closing.
    EXPECT_TRUE(processEventsUntil([&] { return !topLevel<CollaborationViewController>("CollaborationDialog-Window"); }));
    EXPECT_EQ(closed, 1);
}

TEST_F(CollaborationWindowsTest, ButtonsReportTheRememberFlagOnlyWhenTheDialogHasACheckBox)
{
    struct Case {
        std::string prompt;
        bool tick;
        std::optional<bool> expected;
    };
    // No prompt means no check box and so no value at all; with one, unticked gives false and
    // ticked gives true. No value and false are different answers to the caller.
    const Case cases[] = {{"", false, std::nullopt}, {"LibreOffice Writer", false, false}, {"LibreOffice Writer", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt + (c.tick ? " ticked" : ""));
        std::vector<std::optional<bool>> cancelled;
        QtCollaborationWindows windows;
        // With an integration already chosen the dialog has no dropdown, and the face label is
        // missing too.
        windows.showDialog(CollaborationDialogPresentation::forViewModel(dialogModel(makeIntegration("msword", "e1", 1), c.prompt)),
                           {[](std::optional<std::size_t>, std::optional<bool>) {}, [&](std::optional<bool> remember) { cancelled.push_back(remember); },
                            {}});
        auto* dialog = topLevel<CollaborationViewController>("CollaborationDialog-Window");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->checkboxButton().isVisible(), !c.prompt.empty());
        EXPECT_FALSE(dialog->dropdown());
        EXPECT_FALSE(dialog->findChild<QLabel*>("Integration-Face"));
        if (c.tick)  // through the label, as a user would
            QTest::mouseClick(&dialog->checkboxLabel(), Qt::LeftButton);
        QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
        ASSERT_EQ(cancelled.size(), 1u);
        EXPECT_EQ(cancelled[0], c.expected);
        // Waits until the dialog is gone, because the next row looks its own up under the same
        // name.
        EXPECT_TRUE(processEventsUntil([&] { return !topLevel<CollaborationViewController>("CollaborationDialog-Window"); }));
    }
}

TEST_F(CollaborationWindowsTest, TheSessionWindowShowsTheScreenOfItsStateAndFollowsTheUpload)
{
    auto drive = makeDrive("d1", "/mnt/d1");
    auto uploads = std::make_shared<ListedUploads>();
    auto skips = std::make_shared<FixedIntegrations>();
    // The progress 0.424 is 42.4 %, which the window shows as a whole number, 42%.
    uploads->uploads = {CollaborationUpload::transfering("/Shared/Plan.docx", "d1", 0.424)};
    CollaborationSessionViewModel::Collaborators parts;
    parts.integrationsProvider = skips;
    parts.connectionMonitor = std::make_shared<SwitchedConnection>();
    parts.uploadsProvider = uploads;
    parts.pausedDisplayDuration = std::chrono::hours(1);
    auto model = CollaborationSessionViewModel::create("/Shared/Plan.docx", drive, "file-1", parts, {});
    QtCollaborationWindows windows;
    // The window is up when this returns, so its first state is checked without turning the loop.
    // The handle is what closes it at the end.
    auto handle = windows.showSessionWindow(model, {});
    auto* window = topLevel<CollaborationSessionViewController>("CollaborationSession-Window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->descriptionLabel().text().toStdString(), "Preparing your file for co-editing (42%)");
    EXPECT_TRUE(window->progressIndicator().isVisible());
    EXPECT_TRUE(window->progressIndicator().isRotating());
    EXPECT_FALSE(window->reasonView().isVisible());
    EXPECT_FALSE(window->step(CollaborationStepCategory::beginToCoEdit).stateContainer().isVisible());

    // Proves that the model has subscribed; calling an empty std::function below would throw.
    ASSERT_TRUE(uploads->observer);
    uploads->observer({CollaborationUpload::failed("/Shared/Plan.docx", "d1", 8)});
    // The window follows the upload on a later turn, so the test waits for one sign of the new
    // screen and then checks the rest of it.
    ASSERT_TRUE(processEventsUntil([&] { return window->tryAgainButton().isVisible(); }));
    EXPECT_TRUE(window->cancelButton().isVisible());
    EXPECT_FALSE(window->actionButton().isVisible());
    EXPECT_FALSE(window->progressIndicator().isVisible());
    EXPECT_FALSE(window->iconView().isVisible()) << "a failure shows no icon";
    EXPECT_TRUE(window->reasonView().isVisible());
    EXPECT_EQ(window->reasonView().titleLabel().text().toStdString(), "FAILED TO LAUNCH CO-EDITING");
    EXPECT_EQ(window->step(CollaborationStepCategory::processingFile).stateLabel().text().toStdString(), "FAILED");

    // Still a failure, but the reason decides what is offered: 8 came with Try again, 19 takes it
    // away and leaves Cancel.
    uploads->observer({CollaborationUpload::failed("/Shared/Plan.docx", "d1", 19)});
    ASSERT_TRUE(processEventsUntil([&] { return !window->tryAgainButton().isVisible(); }));
    EXPECT_TRUE(window->cancelButton().isVisible());

    // The upload can still succeed after failures were shown, and the window then moves on from
    // the failed screen. The longer limit gives the ready sequence time to run to its end.
    uploads->observer({CollaborationUpload::transfered("/Shared/Plan.docx", "d1")});
    ASSERT_TRUE(processEventsUntil([&] { return window->actionButton().isVisible(); }, 15s)) << "the ready sequence ends with Continue";
    EXPECT_EQ(window->step(CollaborationStepCategory::connectWithCloud).stateLabel().text().toStdString(), "READY");
    EXPECT_FALSE(window->step(CollaborationStepCategory::beginToCoEdit).stateContainer().isVisible());
    handle->close();
}

TEST_F(CollaborationWindowsTest, ASessionOfAnUploadingDocumentAsksBeforeItClosesAndCancellingOpensItLocally)
{
    auto drive = makeDrive("d1", "/mnt/d1");
    auto uploads = std::make_shared<ListedUploads>();
    // Still on its way at 10 %, which keeps the session waiting instead of launching the
    // integration.
    uploads->uploads = {CollaborationUpload::transfering("/Shared/Plan.docx", "d1", 0.1)};
    auto integrations = std::make_shared<FixedIntegrations>();
    auto interactor = std::make_shared<RecordingInteractor>();
    CollaborationNotificationCenter::Collaborators parts;
    parts.fileSystemInteractor = interactor;
    parts.integrationsProvider = integrations;
    // The same fake serves as provider and as requester, so a launch would show up in its invoked
    // list.
    parts.uiActionsRequester = integrations;
    parts.connectionMonitor = std::make_shared<SwitchedConnection>();
    parts.workQueue = DispatchQueue::createSerial("CollaborationWindowsTest");
    parts.windows = std::make_shared<QtCollaborationWindows>();
    parts.uploadsProvider = uploads;
    auto center = CollaborationNotificationCenter::create(parts);
    // The item carries two paths: the local one, which is opened in the end, and the cloud one, by
    // which the upload in the list above is matched.
    auto item = std::make_shared<const OpenFileCollaborationItem>("/mnt/d1/Shared/Plan.docx", "/Shared/Plan.docx", drive,
                                                                  makeIntegration("msword", "e1", 1), CollaborativeApplication::word, std::nullopt);
    center->startSession(item, std::nullopt);
    CollaborationSessionViewController* window = nullptr;
    // The assignment inside the condition is intended: it keeps the window that was found and its
    // null value keeps the wait going.
    ASSERT_TRUE(processEventsUntil([&] { return (window = topLevel<CollaborationSessionViewController>("CollaborationSession-Window")); }));
    EXPECT_TRUE(integrations->invoked.empty()) << "an uploading document is not launched";
    EXPECT_EQ(center->sessionCount(), 1u);
    EXPECT_TRUE(center->restoreSession("/MNT/D1/Shared/plan.docx")) << "registered under the path in any letter case";

    // close() takes the same way as the close box. The session answers with a question, so the
    // window is still there afterwards.
    window->close();  // the close box
    ConfirmationViewController* confirmation = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (confirmation = topLevel<ConfirmationViewController>("CollaborationConfirmation-Window")); }));
    EXPECT_TRUE(window->isVisible()) << "the window stays until the user confirms";
    // While the question is up the session window lets mouse events pass it by, so it cannot be
    // worked. The answer has to lift this again, as checked after the click.
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The roles are the reverse of what the names suggest: confirm keeps the session going, cancel
    // is the one that ends co-editing.
    QTest::mouseClick(&confirmation->confirmButton(), Qt::LeftButton);  // "Don't cancel"
    EXPECT_FALSE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(interactor->opened.empty());

    // Closing again has to bring the question up a second time: keeping the session once does not
    // settle later attempts.
    window->close();
    ASSERT_TRUE(processEventsUntil([&] { return (confirmation = topLevel<ConfirmationViewController>("CollaborationConfirmation-Window")); }));
    QTest::mouseClick(&confirmation->cancelButton(), Qt::LeftButton);  // "Cancel co-editing"
    ASSERT_TRUE(processEventsUntil([&] { return !topLevel<CollaborationSessionViewController>("CollaborationSession-Window"); }));
    // Exactly one entry, the local path: giving up co-editing opens the document on the drive, and
    // the earlier Keep answer opened nothing.
    EXPECT_EQ(interactor->opened, std::vector<std::string>{"/mnt/d1/Shared/Plan.docx"});
    EXPECT_EQ(center->sessionCount(), 0u);
}

TEST_F(CollaborationWindowsTest, TheSameDocumentInAnotherLetterCaseBringsTheOpenDialogBack)
{
    // The first centre is made only to get its collaborators. They are copied, the windows are
    // replaced, and the second centre is the one being tested.
    auto center = CollaborationNotificationCenter::create({});
    auto centerParts = center->collaborators();
    centerParts.windows = std::make_shared<QtCollaborationWindows>();
    center = CollaborationNotificationCenter::create(centerParts);
    int answered = 0;
    // Both callbacks of both requests raise the same counter, so an answer reaching more than one
    // of them would show as 2 below.
    auto confirm = [&](std::optional<partnerkit::Integration>, std::optional<bool>) { ++answered; };
    auto cancel = [&](std::optional<bool>) { ++answered; };
    center->showCollaborationDialog(dialogModel(makeIntegration("msword", "e1", 1), ""), confirm, cancel);
    auto second = dialogModel(makeIntegration("msword", "e1", 1), "");
    // The mount point and the file name both differ in letter case, while the document is the same
    // one.
    second.localPath = "/MNT/d1/Shared/PLAN.docx";
    center->showCollaborationDialog(second, confirm, cancel);
    ASSERT_TRUE(processEventsUntil([&] { return topLevel<CollaborationViewController>("CollaborationDialog-Window") != nullptr; }));
    // The condition is never true, so this simply runs the loop for 100 ms and gives a second
    // dialog the time to appear. The result is ignored on purpose.
    processEventsUntil([] { return false; }, 100ms);
    int shown = 0;
    // Counts every visible dialog, each adding 0 or 1; topLevel stops at the first and could not
    // tell one from two.
    for (auto* widget : QApplication::topLevelWidgets())
        shown += widget->objectName() == "CollaborationDialog-Window" && widget->isVisible();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(center->dialogCount(), 1u);
    auto* dialog = topLevel<CollaborationViewController>("CollaborationDialog-Window");
    QTest::mouseClick(&dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(center->dialogCount(), 0u) << "after the dialog closes a new request shows a new dialog";
}

TEST_F(CollaborationWindowsTest, ALostConnectionShowsThePausedPanelAndBadge)
{
    auto connection = std::make_shared<SwitchedConnection>();
    // Switched off before the model is created, so the session is paused from the window's first
    // screen on.
    connection->internet = false;
    CollaborationSessionViewModel::Collaborators parts;
    parts.integrationsProvider = std::make_shared<FixedIntegrations>();
    parts.connectionMonitor = connection;
    // An hour keeps the paused panel up for as long as the checks take.
    parts.pausedDisplayDuration = std::chrono::hours(1);
    auto model = CollaborationSessionViewModel::create("/Shared/Plan.docx", makeDrive("d1", "/mnt/d1"), "file-1", parts, {});
    // Deletes itself when it closes (the fixture closes every window).
    auto& window = *new CollaborationSessionViewController(model, {});
    window.show();
    const auto& row = window.step(CollaborationStepCategory::processingFile);
    EXPECT_EQ(row.stateLabel().text().toStdString(), "PAUSED");
    // Turns the loop for 50 ms so that layout and styling have settled before the badge is drawn.
    processEventsUntil([] { return false; }, 50ms);
    // The accessor gives a const reference, but grab is not a const method; nothing about the
    // badge is changed.
    auto* badge = const_cast<QWidget*>(&row.stateContainer());
    const QImage drawn = badge->grab().toImage();
    ASSERT_FALSE(drawn.isNull());
    // Takes the pixel two to the right of the badge's left edge, at half height, so as to meet its
    // fill and not its lettering.
    EXPECT_EQ(drawn.pixelColor(2, drawn.height() / 2).name().toStdString(), "#f5a623") << "the badge is drawn in the paused colour";
    EXPECT_TRUE(window.reasonView().isVisible());
    EXPECT_TRUE(window.reasonView().isPausedStyle());
    EXPECT_FALSE(window.cancelButton().isVisible()) << "the action row is empty while paused";
}

namespace {

// The office program of every document, without a desktop to ask.
class FixedApplications final : public ApplicationsProvider {
public:
    FixedApplications() : ApplicationsProvider("com.orvane.OrvaneConnect.desktop") {}
    std::optional<DesktopApplication> defaultApplication(FileExtension) const override
    {
        // The type listed is the one of .docx files, matching the document that the test below
        // opens.
        return DesktopApplication{"standin-office.desktop", "/usr/share/applications/standin-office.desktop", "Stand-in Office", {"Office"},
                                  {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}};
    }
};

}  // namespace

// A double-clicked document with co-editing on: the Office handler's checks end in the co-editing dialog,
// and its answer is acted on: "Lock and work on your own" opens the document in its office program, the
// co-edit button asks the cloud to invoke the integration and opens the address it answers.
TEST_F(CollaborationWindowsTest, TheOfficeHandlersDialogComesUpAndItsAnswerIsActedOn)
{
    // A real folder serves as the drive's mount point, so the document's path lies inside the
    // drive and exists on the disk.
    TemporaryFolder mount;
    std::filesystem::create_directories(mount.path() / "Shared");
    const auto document = (mount.path() / "Shared" / "Plan.docx").string();
    std::ofstream(document) << "PK plan";
    // Everything except the file is built anew in each round, so the lists of opened and invoked
    // items start empty both times.
    for (const bool coEdit : {false, true}) {
        SCOPED_TRACE(coEdit ? "co-edit" : "work on your own");
        auto drives = std::make_shared<FixedDrives>();
        drives->drives = {makeDrive("d1", mount.path().string())};
        auto integrations = std::make_shared<FixedIntegrations>();
        integrations->integrations = {makeIntegration("msword", "word-edit", 1, {{"editorName", "Word Online"}})};
        // What the fake answers when the integration is invoked. Finding it among the opened items
        // shows that the cloud's answer was used.
        integrations->address = "https://editor.example.com/plan";
        auto interactor = std::make_shared<RecordingInteractor>();
        auto connection = std::make_shared<SwitchedConnection>();
        CollaborationNotificationCenter::Collaborators centerParts;
        // The centre and the handler share one interactor, so it makes no difference to the check
        // which of them opens something.
        centerParts.fileSystemInteractor = interactor;
        centerParts.integrationsProvider = integrations;
        centerParts.uiActionsRequester = integrations;
        centerParts.connectionMonitor = connection;
        centerParts.workQueue = DispatchQueue::createSerial("CollaborationWindowsTest");
        centerParts.windows = std::make_shared<QtCollaborationWindows>();
        auto center = CollaborationNotificationCenter::create(centerParts);
        OfficeFileHandler::Collaborators parts;
        parts.integrationsProvider = integrations;
        parts.drivesProvider = drives;
        parts.lockStatusFetcher = std::make_shared<FixedLocks>();
        parts.fileSystemInteractor = interactor;
        parts.applicationsProvider = std::make_shared<FixedApplications>();
        parts.preferencesUpdater = std::make_shared<MemorySettings>();
        // The handler reaches the dialog through this centre, and the user's answer comes back the
        // same way.
        parts.notificationCenter = center;
        parts.connectionMonitor = connection;
        auto log = std::make_shared<RecordingLogBackend>();
        parts.logger = std::make_shared<Logger>(Logger::Backends{log});
        auto handler = OfficeFileHandler::create(parts);

        // The handler's checks go on after this call, so the dialog is waited for. Should it not
        // come, the failure text gives the log and the first item opened in its place.
        handler->handle(document, FileExtension::wordProcessing);
        CollaborationViewController* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (dialog = topLevel<CollaborationViewController>("CollaborationDialog-Window")); }))
            << log->text() << (interactor->opened.empty() ? "" : interactor->opened.front());
        EXPECT_EQ(dialog->titleLabel().text().toStdString(), "Co-edit with Orvane");
        EXPECT_EQ(dialog->confirmButton().text().toStdString(), "Co-edit in Word Online");
        EXPECT_EQ(dialog->checkboxLabel().isVisible(), true) << "the answer can be remembered for the office program";
        // One click decides the round: confirm takes the co-editing way, cancel the local one.
        QTest::mouseClick(coEdit ? &dialog->confirmButton() : &dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return !interactor->opened.empty(); }));
        if (coEdit) {
            // Co-editing must invoke the integration once and open only its address, not the
            // document as well.
            ASSERT_EQ(integrations->invoked.size(), 1u);
            EXPECT_EQ(integrations->invoked[0].integrationId, "word-edit");
            EXPECT_EQ(interactor->opened, std::vector<std::string>{"https://editor.example.com/plan"});
        } else {
            // Working alone must leave the cloud out of it: nothing is invoked and only the local
            // file is opened.
            EXPECT_TRUE(integrations->invoked.empty());
            EXPECT_EQ(interactor->opened, std::vector<std::string>{document});
        }
        // Either answer has to leave the centre empty, with no session or dialog registered that a
        // later request for the same document would run into.
        EXPECT_TRUE(processEventsUntil([&] { return center->sessionCount() == 0 && center->dialogCount() == 0; }));
    }
}
