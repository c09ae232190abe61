// The session window's view model and the screen of each state: the processing step follows the
// document's upload and the drive's connection, the paused display turns into the offline failure when
// its timer fires, "Continue" launches or restarts, "Try again" retries the document's skipped upload;
// and each state gives its panel, actions and description.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Components/Collaboration/CollaborationSessionScreen.h"
#include "Components/Collaboration/CollaborationSessionViewModel.h"
#include "Components/OpenFileManager/Texts/CollaborationStrings.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"

namespace {

// Hands out whatever list the test puts in it and keeps the model's callback, so a test can push a
// new list by calling the observer itself.
class ListedUploads final : public CollaborationUploadsProvider {
public:
    std::vector<CollaborationUpload> uploads;
    Observer observer;
    // The drive ID is ignored, so any filtering by path or drive that a test sees was done by the
    // model.
    std::vector<CollaborationUpload> scheduledUploads(const std::string&) override { return uploads; }
    // One callback is kept, a later one replacing it, and it isn't called on registration. The
    // returned token is a plain placeholder: dropping it doesn't clear the observer.
    std::shared_ptr<void> observe(Observer callback) override
    {
        observer = std::move(callback);
        return std::make_shared<int>(0);
    }
};

// One object plays both roles, the list of skipped files and the manager that retries them, so a
// test sets the entries and reads the retries in the same place.
class ListedSkips final : public CollaborationSkippedFilesProvider, public SkippedFilesManager {
public:
    std::vector<SkippedFilesEntry> entries;
    // One element per call, so a call with an empty list would still be counted.
    std::vector<std::vector<SkippedFilesEntry>> retried;
    std::vector<SkippedFilesEntry> skippedFilesForDrive(const Drive&) override { return entries; }
    void markOpened(const std::vector<SkippedFilesEntry>&) override {}
    void markViewed(const std::vector<SkippedFilesEntry>&) override {}
    void retryUploads(const std::vector<SkippedFilesEntry>& list) override { retried.push_back(list); }
};

class RecordingFlow final : public CollaborationSessionFlowDelegate {
public:
    // Name and argument go into one string, so a single vector comparison checks the calls, their
    // order and the file ID.
    std::vector<std::string> calls;
    void launch(const std::string& fileId) override { calls.push_back("launch " + fileId); }
    void restart() override { calls.push_back("restart"); }
    void cancel() override { calls.push_back("cancel"); }
};

// The paused display's timers, fired by hand.
struct ManualTimers {
    // Entries are kept after they are fired, so the size counts the timers started so far and an
    // index stays valid for the whole test.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    CollaborationSessionViewModel::Schedule schedule()
    {
        // The lambda holds a pointer to this object, which must therefore outlive the models that
        // use it. The fixture owns the timers and each test owns its models as locals, which go
        // first.
        return [this](std::chrono::milliseconds delay, std::function<void()> task) { scheduled.emplace_back(delay, std::move(task)); };
    }
};

class SessionViewModel : public testing::Test {
protected:
    std::shared_ptr<Drive> drive = makeDrive("d1", "/mnt/d1");
    std::shared_ptr<FixedIntegrations> integrations = std::make_shared<FixedIntegrations>();
    std::shared_ptr<SwitchedConnection> connection = std::make_shared<SwitchedConnection>();
    std::shared_ptr<ListedUploads> uploads = std::make_shared<ListedUploads>();
    std::shared_ptr<ListedSkips> skips = std::make_shared<ListedSkips>();
    std::shared_ptr<RecordingFlow> flow = std::make_shared<RecordingFlow>();
    ManualTimers timers;

    // Builds a model on the fixture's fakes. Passing std::nullopt stands for a document whose file
    // ID isn't known yet.
    std::shared_ptr<CollaborationSessionViewModel> make(std::optional<std::string> fileId = "file-1")
    {
        CollaborationSessionViewModel::Collaborators parts;
        parts.integrationsProvider = integrations;
        parts.connectionMonitor = connection;
        parts.uploadsProvider = uploads;
        // The same fake goes in twice, so the entry the model reads and the one it retries can be
        // compared.
        parts.skippedFilesProvider = skips;
        parts.skippedFilesManager = skips;
        // No test waits this long: the schedule below only records the delay, and the tests check
        // it or fire the task at once.
        parts.pausedDisplayDuration = std::chrono::seconds(12);
        parts.schedule = timers.schedule();
        return CollaborationSessionViewModel::create("/Shared/Plan.docx", drive, std::move(fileId), parts, flow);
    }
};

}  // namespace

TEST_F(SessionViewModel, StateFollowsTheFirstUploadOfTheDocumentWhileConnected)
{
    // An empty fileId means the cloud doesn't know the document, which matters when no upload
    // matches its path.
    struct Case {
        const char* name;
        std::vector<CollaborationUpload> uploads;
        std::optional<std::string> fileId;
        CollaborationStepState expected;
    };
    // The path match is case-sensitive: "/Shared/plan.docx" at 0.5 isn't the document
    // "/Shared/Plan.docx", so the known ID decides and gives ready. With neither an upload nor an
    // ID the result is failed(19). Of two matching uploads the first wins, here failed(1) over a
    // finished transfer.
    const Case cases[] = {
        {"transferring", {CollaborationUpload::transfering("/Shared/Plan.docx", "d1", 0.424)}, "f", CollaborationStepState::working(0.424)},
        {"failed", {CollaborationUpload::failed("/Shared/Plan.docx", "d1", 8)}, "f", CollaborationStepState::failed(8)},
        {"transferred", {CollaborationUpload::transfered("/Shared/Plan.docx", "d1")}, std::nullopt, CollaborationStepState::ready()},
        {"first of two", {CollaborationUpload::failed("/Shared/Plan.docx", "d1", 1), CollaborationUpload::transfered("/Shared/Plan.docx", "d1")},
         "f", CollaborationStepState::failed(1)},
        {"other path, known to the cloud", {CollaborationUpload::transfering("/Shared/plan.docx", "d1", 0.5)}, "f", CollaborationStepState::ready()},
        {"no upload, unknown to the cloud", {}, std::nullopt, CollaborationStepState::failed(19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is set before the model is made, so the result doesn't depend on whether the
        // model reads it at creation or when asked for its state.
        uploads->uploads = c.uploads;
        // Each row gets a new model, because a model keeps its last matching upload and would
        // carry it into the next row.
        EXPECT_EQ(make(c.fileId)->state(), c.expected);
    }
}

TEST_F(SessionViewModel, ObservationTakesTheDocumentsUploadOfItsDriveAndKeepsTheLastOneOtherwise)
{
    auto model = make();
    int changes = 0;
    model->observe([&] { ++changes; });
    // Fatal on purpose: calling an empty std::function on the next line would throw.
    ASSERT_TRUE(uploads->observer);
    // The first entry has the right path but belongs to drive d2. A result of 0.3 and not 0.9
    // shows that the model compares the drive as well as the path.
    uploads->observer({CollaborationUpload::transfering("/Shared/Plan.docx", "d2", 0.9),
                       CollaborationUpload::transfering("/Shared/Plan.docx", "d1", 0.3)});
    EXPECT_EQ(model->state(), CollaborationStepState::working(0.3));
    EXPECT_EQ(changes, 1);
    uploads->observer({CollaborationUpload::transfering("/Shared/Other.docx", "d1", 0.7)});
    EXPECT_EQ(model->state(), CollaborationStepState::working(0.3)) << "a list without the document keeps the last upload";
    EXPECT_EQ(changes, 1) << "and does not refresh the window";
}

TEST_F(SessionViewModel, ALostConnectionPausesUntilTheRunningTimerFiresThenStaysFailedOffline)
{
    auto model = make();
    int changes = 0;
    // The same counter goes to each call below, so the total covers the refreshes from the timer
    // and from the connection changes.
    auto onChange = [&] { ++changes; };
    model->startPausedTimer(onChange);  // as the window does when it loads
    ASSERT_EQ(timers.scheduled.size(), 1u);
    EXPECT_EQ(timers.scheduled[0].first, std::chrono::seconds(12));

    // The fake's flag and the notification are separate steps: the flag is what the monitor
    // reports when asked, the call tells the model that something changed.
    connection->internet = false;
    model->connectionDidChange(false, onChange);
    EXPECT_EQ(timers.scheduled.size(), 1u) << "a running timer is not started again";
    EXPECT_EQ(model->state(), CollaborationStepState::paused());
    // Firing the task stands in for the twelve seconds running out. The connection is still down,
    // so the state moves from paused to failed(9), the reason whose panel says co-editing is
    // unavailable offline.
    timers.scheduled[0].second();
    EXPECT_EQ(model->state(), CollaborationStepState::failed(9));
    EXPECT_EQ(changes, 2);

    // A new loss after the timer fired starts a new period.
    connection->internet = true;
    model->connectionDidChange(true, onChange);
    connection->internet = false;
    model->connectionDidChange(false, onChange);
    // The count goes from one to two: the return of the connection scheduled nothing, the second
    // loss did.
    EXPECT_EQ(timers.scheduled.size(), 2u);
}

TEST_F(SessionViewModel, AReturningConnectionStopsThePausedTimer)
{
    // startPausedTimer isn't called here, so the loss of the connection alone has to start the
    // timer.
    auto model = make();
    int fired = 0;
    connection->internet = false;
    model->connectionDidChange(false, [&] { ++fired; });
    ASSERT_EQ(timers.scheduled.size(), 1u);
    // Drops the calls made while the connection was being lost, so the check below counts just
    // what the timer does.
    fired = 0;
    connection->internet = true;
    model->connectionDidChange(true, [] {});
    // The fake can't cancel a task, so the stopped timer's task still runs. The model itself has
    // to recognise it as outdated and do nothing.
    timers.scheduled[0].second();
    EXPECT_EQ(fired, 0);
    // There is no connectionDidChange this time: state() has to learn of the loss from the
    // monitor. Had the old task left its mark, the answer would be failed(9) and not paused.
    connection->internet = false;
    EXPECT_EQ(model->state(), CollaborationStepState::paused()) << "an invalidated timer is not a fired one";
}

TEST_F(SessionViewModel, ContinueLaunchesWithTheCloudsFileIdOrRestarts)
{
    auto model = make(std::nullopt);
    integrations->fileId = std::nullopt;
    model->continueCollaboration();
    // The ID appears between two presses on the same model, so the provider has to be asked again
    // at each press.
    integrations->fileId = "file-7";
    model->continueCollaboration();
    EXPECT_EQ(flow->calls, (std::vector<std::string>{"restart", "launch file-7"}));
    // The model was made without an ID, so this one can only have come from the provider.
    EXPECT_EQ(model->fileId(), "file-7");
}

TEST_F(SessionViewModel, TryAgainRetriesOnlyTheDocumentsSkippedUpload)
{
    auto model = make();
    // The two entries differ in nothing but the path, so the path alone can pick the right one.
    SkippedFilesEntry other{8, "/Shared/Other.docx", {}, "d1", "Drive", TransferOrigin::online()};
    SkippedFilesEntry document{8, "/Shared/Plan.docx", {}, "d1", "Drive", TransferOrigin::online()};
    skips->entries = {other};
    model->tryAgain();
    // Without a matching entry the manager isn't called at all, not even with an empty list.
    EXPECT_TRUE(skips->retried.empty());
    skips->entries = {other, document};
    model->tryAgain();
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(skips->retried.size(), 1u);
    EXPECT_EQ(skips->retried[0], std::vector<SkippedFilesEntry>{document});
}

TEST(CollaborationStepStates, EqualityComparesProgressAndReasonButNoPauseAndNoNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CollaborationStepState::working(0.5), CollaborationStepState::working(0.5));
    EXPECT_NE(CollaborationStepState::working(0.5), CollaborationStepState::working(0.6));
    // Progress is compared as a plain double, and NaN is unequal to itself, so two such states are
    // never equal.
    EXPECT_NE(CollaborationStepState::working(nan), CollaborationStepState::working(nan));
    EXPECT_EQ(CollaborationStepState::failed(8), CollaborationStepState::failed(8));
    EXPECT_NE(CollaborationStepState::failed(8), CollaborationStepState::failed(1));
    EXPECT_EQ(CollaborationStepState::paused(), CollaborationStepState::paused());
    EXPECT_NE(CollaborationStepState::ready(), CollaborationStepState::next());
    EXPECT_EQ(CollaborationStepState::paused().badgeText(), "PAUSED");
    EXPECT_EQ(CollaborationStepState::failed(1).badgeColor(), 0xC60000u);
}

TEST(CollaborationSessionScreens, EachStateGivesItsPanelActionsAndDescription)
{
    using Action = CollaborationSessionScreen::Action;
    // An empty panelTitle means the state shows no reason panel.
    struct Case {
        CollaborationStepState state;
        std::optional<std::string> panelTitle;
        std::vector<Action> actions;
        std::string description;
        bool icon;
    };
    // Progress is shown as a whole percentage: 0.424 gives 42%, and ready counts as 100%. Of the
    // failures listed, 1 and 8 offer another try, while 19, 0 and 9 can only be cancelled. Paused
    // is the one row with both a panel and an icon, and it has no actions.
    const Case cases[] = {
        {CollaborationStepState::working(0.424), std::nullopt, {Action::progressIndicator}, "Preparing your file for co-editing (42%)", true},
        {CollaborationStepState::ready(), std::nullopt, {Action::progressIndicator}, "Preparing your file for co-editing (100%)", true},
        {CollaborationStepState::failed(1), "FAILED TO LAUNCH CO-EDITING", {Action::cancel, Action::tryAgain}, "", false},
        {CollaborationStepState::failed(8), "FAILED TO LAUNCH CO-EDITING", {Action::cancel, Action::tryAgain}, "", false},
        {CollaborationStepState::failed(19), "FAILED TO LAUNCH CO-EDITING", {Action::cancel}, "", false},
        {CollaborationStepState::failed(0), "FAILED TO LAUNCH CO-EDITING", {Action::cancel}, "", false},
        {CollaborationStepState::failed(9), "CO-EDITING IS UNAVAILABLE OFFLINE", {Action::cancel}, "", false},
        {CollaborationStepState::paused(), collaborationCapitals(CollaborationStrings::noInternetConnectionErrorTitle()), {},
         CollaborationStrings::userActionStep(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.description());
        auto screen = CollaborationSessionScreen::forState(c.state);
        // The explicit optional gives both branches a common type, which a bare string and
        // std::nullopt don't have.
        EXPECT_EQ(screen.reason ? std::optional<std::string>(screen.reason->title) : std::nullopt, c.panelTitle);
        EXPECT_EQ(screen.actions, c.actions);
        EXPECT_EQ(screen.description, c.description);
        EXPECT_EQ(screen.showsIcon, c.icon);
    }
    // Failure 19 shares its title with other failures in the table, so it is the body that tells
    // the user the file was removed.
    EXPECT_EQ(CollaborationReasonTexts::forFailure(19).body, CollaborationStrings::fileRemovedErrorDescription());
    EXPECT_EQ(CollaborationReasonTexts::forFailure(3).body, CollaborationStrings::generalErrorDescription());
    // The screen of the ready state still shows the progress indicator; "Continue" comes with this
    // separate screen at the end of the sequence.
    EXPECT_EQ(CollaborationSessionScreen::readySequenceEnd().actions, std::vector<Action>{Action::continueCollaboration});
}

TEST(CollaborationSessionScreens, ANewStateIsKeptRestartedOrShown)
{
    using Update = CollaborationSessionScreen::Update;
    // An empty old state means that nothing has been shown yet.
    struct Case {
        std::optional<CollaborationStepState> old;
        CollaborationStepState now;
        Update expected;
    };
    // The answer depends on the pair, not on the new state alone. working(0.1) restarts the window
    // after ready but is simply shown after paused, and ready is ignored while the offline failure
    // 9 is on screen.
    const Case cases[] = {
        {std::nullopt, CollaborationStepState::working(0), Update::show},
        {CollaborationStepState::working(0.2), CollaborationStepState::working(0.2), Update::keep},
        {CollaborationStepState::working(0.2), CollaborationStepState::working(0.3), Update::show},
        {CollaborationStepState::failed(9), CollaborationStepState::ready(), Update::keep},
        {CollaborationStepState::failed(8), CollaborationStepState::working(0), Update::show},
        {CollaborationStepState::ready(), CollaborationStepState::working(0.1), Update::restart},
        {CollaborationStepState::paused(), CollaborationStepState::working(0.1), Update::show},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.old ? c.old->description() : "none") + " -> " + c.now.description());
        EXPECT_EQ(CollaborationSessionScreen::update(c.old, c.now), c.expected);
    }
    auto steps = CollaborationSessionScreen::initialSteps();
    // Fatal, because the checks below index up to the third step.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FALSE(steps[2].state) << "the third row starts without a state";
    EXPECT_TRUE(steps[1].disabled);
    EXPECT_EQ(CollaborationStep::numberText(steps[2].category), "3");
}
