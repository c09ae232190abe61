// Onboarding tips without a display: the tips storage over real user defaults (what each stored value
// means, what a tip's own default decides), the tips centre over a recording presenter (one tip at a time,
// the queue, answers recorded as done before the tip's action runs, obsolete and dropped tips), and the
// two co-editing tips, and the drives page's model offering the configuration tip.
#include <gtest/gtest.h>

#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Components/OpenFileManager/Texts/CollaborationOnboardingTips.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The tip styles the screens take from the theme.
TipPopoverStyle themeTipStyle(std::string_view member) { return *ThemeProvider::shared()->currentTheme().tipPopoverStyle(member); }

// Stands for the view a tip points at. Clearing inWindow imitates a view taken off the screen
// while its tip is waiting.
struct Anchor final : OnboardingTipAnchor {
    bool inWindow = true;
    bool isInWindow() const override { return inWindow; }
};

// Records every tip shown; each presentation owns its answer callback, as a window would.
class RecordingPresenter final : public OnboardingTipPresenter {
public:
    // One entry for each presentation, kept after the presentation is destroyed, so closed can
    // still be checked then.
    struct Shown {
        std::string id;
        double contentWidth = 0;
        bool closed = false;
    };
    // Refers to its presenter by reference and to its entry by index. The index stays valid when
    // shown grows and moves its elements; the presenter has to outlive the presentation.
    class Presentation final : public OnboardingTipPresentation {
    public:
        Presentation(RecordingPresenter& owner, size_t index, std::function<void(OnboardingTip::ActionOrigin)> answered)
            : m_owner(owner), m_index(index), m_answered(std::move(answered))
        {
        }
        // Takes the tip off the open list, so m_open does not keep a pointer to a destroyed
        // presentation.
        ~Presentation() override { m_owner.m_open.erase(m_index); }
        void close() override { m_owner.shown[m_index].closed = true; }
        void answer(OnboardingTip::ActionOrigin origin) { m_answered(origin); }

    private:
        RecordingPresenter& m_owner;
        size_t m_index;
        std::function<void(OnboardingTip::ActionOrigin)> m_answered;
    };

    // The caller receives ownership, and the presenter keeps a plain pointer for answer. The
    // anchor is ignored; the style's width is noted so a test can tell which style a tip was shown
    // with.
    std::unique_ptr<OnboardingTipPresentation> present(const OnboardingTip& tip, const std::shared_ptr<OnboardingTipAnchor>&,
                                                       const TipPopoverStyle& style,
                                                       std::function<void(OnboardingTip::ActionOrigin)> answered) override
    {
        // Added first, so size() - 1 is the index of this tip both in shown and in m_open.
        shown.push_back({tip.id.id, style.contentWidth});
        auto presentation = std::make_unique<Presentation>(*this, shown.size() - 1, std::move(answered));
        m_open[shown.size() - 1] = presentation.get();
        return presentation;
    }

    // Answers the open tip as the user would (the click may close and destroy its presentation).
    void answer(size_t index, OnboardingTip::ActionOrigin origin)
    {
        ASSERT_TRUE(m_open.contains(index)) << "tip " << index << " is not open";
        m_open[index]->answer(origin);
    }

    std::vector<Shown> shown;

private:
    std::map<size_t, Presentation*> m_open;
};

// The action keeps the answers pointer, so that list must live as long as the tip may be answered.
// With the default null an answer is simply not noted.
OnboardingTip tipNamed(const std::string& id, std::vector<std::pair<std::string, OnboardingTip::ActionOrigin>>* answers = nullptr)
{
    OnboardingTip tip;
    tip.id = {id};
    tip.description = "About " + id;
    tip.action = [answers, id](OnboardingTip::ActionOrigin origin) {
        if (answers)
            answers->emplace_back(id, origin);
    };
    return tip;
}

class TipsCenter : public testing::Test {
protected:
    // Only "first" and "second" start enabled. Any other name is undecided, and tipNamed does not
    // switch on a default for it.
    std::shared_ptr<InMemoryTipsStorage> storage = std::make_shared<InMemoryTipsStorage>(std::set<std::string>{"first", "second"});
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<OnboardingTipsCenter> center = OnboardingTipsCenter::create(storage, presenter);
    std::shared_ptr<Anchor> anchor = std::make_shared<Anchor>();
    std::vector<std::pair<std::string, OnboardingTip::ActionOrigin>> answers;
};

}  // namespace

TEST(TipsStorage, StoredValuesAndTheTipsOwnDefaultDecideWhetherATipShows)
{
    TemporaryFolder folder("orvane-tips");
    auto defaults = UserDefaults::create("com.orvane.tips-test", folder.path());
    ASSERT_TRUE(defaults);
    UserDefaultsTipsStorage storage(*defaults);
    struct Case {
        nlohmann::json stored;
        OnboardingTipState state;
        bool shownWithoutDefault, shownWithDefault;
    };
    // 1 and 2 are firm answers that override the tip's own default: done stays hidden and enabled
    // shows either way. Everything else here (null, 0, an unknown 7 and the text "2") is undecided
    // and leaves the choice to the default, so a string holding a known number is not converted.
    const Case cases[] = {
        {nullptr, OnboardingTipState::undecided, false, true}, {0, OnboardingTipState::undecided, false, true},
        {1, OnboardingTipState::done, false, false},           {2, OnboardingTipState::enabled, true, true},
        {7, OnboardingTipState::undecided, false, true},       {"2", OnboardingTipState::undecided, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        // Every row writes the same key, so the storage must read the current value on each
        // question and not remember an earlier one.
        ASSERT_TRUE((*defaults)->setObject("someTip", c.stored));
        EXPECT_EQ(storage.tipState("someTip"), c.state);
        auto tip = tipNamed("someTip");
        EXPECT_EQ(storage.isTipEnabled(tip), c.shownWithoutDefault);
        tip.enabledByDefault = true;
        EXPECT_EQ(storage.isTipEnabled(tip), c.shownWithDefault);
    }
    // Enabling and finishing store 2 and 1 under the tip's identifier, in the file another process reads.
    storage.enableTip("openDrivesCollaborationTip");
    storage.disableTip("openDriveConfigurationCollaborationTip");
    // Opens the same suite a second time, which shows the values were written out and are not just
    // held by the first object.
    auto reread = UserDefaults::create("com.orvane.tips-test", folder.path());
    ASSERT_TRUE(reread);
    EXPECT_EQ((*reread)->integerForKey("openDrivesCollaborationTip"), 2);
    EXPECT_EQ((*reread)->integerForKey("openDriveConfigurationCollaborationTip"), 1);
}

// Covers the three ways a request adds nothing: the tip is not enabled, it is already on screen,
// or it is already waiting.
TEST_F(TipsCenter, ATipNotEnabledNeverShowsAndAShownOrWaitingTipIsNotAskedForTwice)
{
    center->showTip(tipNamed("undecided"), anchor, themeTipStyle("collaborationOnboardingTipStyle"));
    EXPECT_TRUE(presenter->shown.empty());

    center->showTip(tipNamed("first"), anchor, themeTipStyle("collaborationOnboardingTipStyle"));
    center->showTip(tipNamed("first"), anchor, themeTipStyle("collaborationOnboardingTipStyle"));
    center->showTip(tipNamed("second"), anchor, themeTipStyle("openConfigureDriveOnboardingTipStyle"));
    center->showTip(tipNamed("second"), anchor, themeTipStyle("openConfigureDriveOnboardingTipStyle"));
    // Of the five requests one leads to a presentation. The second tip waits even though it is
    // enabled, because one tip is shown at a time.
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(center->shownTipId(), "first");
    EXPECT_TRUE(center->isQueued("second"));
}

// Recording comes first so that an action which asks the storage, or offers tips again, does not
// find its own tip still enabled.
TEST_F(TipsCenter, AnAnsweredTipIsRecordedDoneBeforeItsActionRunsAndTheNextWaitingTipShows)
{
    center->showTip(tipNamed("first", &answers), anchor, themeTipStyle("collaborationOnboardingTipStyle"));
    OnboardingTip second = tipNamed("second", &answers);
    // Replaces the action from tipNamed with one that looks at the storage while it runs; checking
    // after answer returns could not tell the order.
    second.action = [&](OnboardingTip::ActionOrigin origin) {
        // The tip is already recorded when its action runs (the action may ask the storage).
        EXPECT_EQ(storage->tipState("second"), OnboardingTipState::done);
        answers.emplace_back("second", origin);
    };
    center->showTip(second, anchor, themeTipStyle("openConfigureDriveOnboardingTipStyle"));

    // This one answer records the first tip as done, closes its presentation and brings up the
    // waiting one, with no further call from the test.
    presenter->answer(0, OnboardingTip::ActionOrigin::button);
    EXPECT_EQ(storage->tipState("first"), OnboardingTipState::done);
    ASSERT_EQ(presenter->shown.size(), 2u);
    EXPECT_TRUE(presenter->shown[0].closed);
    EXPECT_EQ(presenter->shown[1].id, "second");
    // 325 is the width of the configuration style passed with the second request. The centre has
    // to keep a style for each waiting tip, as the tip on screen came with a different one.
    EXPECT_EQ(presenter->shown[1].contentWidth, 325);  // the style it was asked with

    // The dismiss button counts as an answer too: the tip is recorded as done just as with the
    // main button, and its action learns which one was used.
    presenter->answer(1, OnboardingTip::ActionOrigin::dimissButton);
    EXPECT_EQ((answers), (std::vector<std::pair<std::string, OnboardingTip::ActionOrigin>>{
                             {"first", OnboardingTip::ActionOrigin::button}, {"second", OnboardingTip::ActionOrigin::dimissButton}}));
    EXPECT_FALSE(center->shownTipId());
    // Done tips do not come back.
    center->showTip(tipNamed("first"), anchor, themeTipStyle("collaborationOnboardingTipStyle"));
    EXPECT_EQ(presenter->shown.size(), 2u);
}

TEST_F(TipsCenter, ObsoleteWaitingTipsAreDroppedAndATipWhoseAnchorLeftItsWindowIsSkipped)
{
    auto gone = std::make_shared<Anchor>();
    // An empty style will do here, since this test does not look at widths.
    center->showTip(tipNamed("first"), anchor, {});
    center->showTip(tipNamed("second"), gone, {});
    // The waiting tip became obsolete: dropped and recorded, never shown.
    center->markTipAsDone("second");
    EXPECT_FALSE(center->isQueued("second"));
    EXPECT_EQ(storage->tipState("second"), OnboardingTipState::done);
    // Enabled again because a tip recorded as done is refused, and the next part needs it back in
    // the queue.
    storage->enableTip("second");

    // Its turn comes after its anchor left the window: it is skipped, nothing recorded.
    center->showTip(tipNamed("second"), gone, {});
    // Changed while the tip is already waiting: the anchor has to be checked when the tip's turn
    // comes, since a check at the time of the request would have passed.
    gone->inWindow = false;
    // Closing without an answer moves the queue on but records nothing, so "first" may be offered
    // again another time.
    center->closeShownTip();
    EXPECT_EQ(presenter->shown.size(), 1u);
    EXPECT_FALSE(center->shownTipId());
    EXPECT_EQ(storage->tipState("first"), OnboardingTipState::enabled);  // closed, not done
    EXPECT_EQ(storage->tipState("second"), OnboardingTipState::enabled);
}

TEST_F(TipsCenter, ARepresentedTipShowsAgainAndDismissingAllEmptiesTheQueueWithoutRecording)
{
    center->showTip(tipNamed("first"), anchor, {});
    center->showTip(tipNamed("second"), anchor, {});
    // Closes the current presentation and makes a new one for the same tip. The waiting tip must
    // not take its place, which is why shown[1] is "first" again.
    center->representShownTip();
    ASSERT_EQ(presenter->shown.size(), 2u);
    EXPECT_TRUE(presenter->shown[0].closed);
    EXPECT_EQ(presenter->shown[1].id, "first");
    EXPECT_TRUE(center->isQueued("second"));

    // The queue has to be emptied along with the close; otherwise closing "first" would bring up
    // "second" as a third presentation.
    center->dismissAllTips();
    EXPECT_EQ(presenter->shown.size(), 2u);
    EXPECT_TRUE(presenter->shown[1].closed);
    EXPECT_FALSE(center->isQueued("second"));
    // Still enabled, so dismissing everything is not treated as the user's answer.
    EXPECT_EQ(storage->tipState("first"), OnboardingTipState::enabled);
}

TEST(CollaborationTips, BothTipsPointToTheCoEditingSettingsAndWaitUntilEnabled)
{
    std::vector<OnboardingTip::ActionOrigin> origins;
    // Given to both tips, so the two origins counted at the end show that each tip carries the
    // action it was built with.
    auto action = [&](OnboardingTip::ActionOrigin origin) { origins.push_back(origin); };
    struct Case {
        OnboardingTip tip;
        std::string id, title, description;
    };
    const Case cases[] = {
        {collaborationtips::openDrivesCollaborationTip(action), "openDrivesCollaborationTip", "Co-editing app settings",
         "You have recently set co-editing preferences. You can check them here."},
        {collaborationtips::openDriveConfigurationCollaborationTip(action), "openDriveConfigurationCollaborationTip",
         "Change co-editing defaults in Configuration",
         "You have recently set co-editing preferences. You can check them in the Drive configuration, for any domain that supports co-editing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.tip.id.id, c.id);
        EXPECT_EQ(c.tip.title, c.title);
        EXPECT_EQ(c.tip.description, c.description);
        EXPECT_EQ(c.tip.button, "Take me there");
        EXPECT_EQ(c.tip.dismissButton, "Got it");
        EXPECT_EQ(c.tip.accessory, "");
        EXPECT_EQ(c.tip.edge, OnboardingTipEdge::minX);
        // With no default of its own, the tip stays hidden until something enables it in the
        // storage, which the empty defaults below confirm.
        EXPECT_FALSE(c.tip.enabledByDefault);
        c.tip.action(OnboardingTip::ActionOrigin::view);
        // Not shown while undecided in the user's defaults.
        TemporaryFolder folder("orvane-tips");
        auto defaults = UserDefaults::create("com.orvane.tips-test", folder.path());
        ASSERT_TRUE(defaults);
        EXPECT_FALSE(UserDefaultsTipsStorage(*defaults).isTipEnabled(c.tip));
    }
    EXPECT_EQ(origins.size(), 2u);
}

TEST(DrivesConfigurationTip, ShownAtTheFirstRowTakenToItsConfigurationDismissedWithTheTabBarsTipAndObsoleteWithoutRows)
{
    using namespace drivessettings_test;
    auto flow = std::make_shared<RecordingFlow>();
    auto model = DrivesViewModel::create({std::make_shared<RecordingConnector>(), std::make_shared<RecordingRemover>(),
                                          std::make_shared<FixedUnsyncedCount>(), std::make_shared<RecordingMigrator>(),
                                          std::make_shared<RecordingFolderOpener>(), std::make_shared<SettableConnectionMonitor>(),
                                          std::make_shared<RecordingDialogCenter>(), std::make_shared<RecordingAlertCenter>(),
                                          std::make_shared<RecordingAlertDisplay>(), false, nullptr},
                                         flow);
    // Only the configuration tip is enabled. The tab bar's tip starts undecided, so finding it
    // done later can only come from the dismissal.
    auto storage = std::make_shared<InMemoryTipsStorage>(std::set<std::string>{"openDriveConfigurationCollaborationTip"});
    auto presenter = std::make_shared<RecordingPresenter>();
    model->setOnboardingTipsCenter(OnboardingTipsCenter::create(storage, presenter));
    auto moreButton = std::make_shared<Anchor>();
    auto first = DrivesListItem::ofDrive(makeDrive("Work", false), false);

    // Taken: the first row's drive opens in its configuration (an unmounted one at once).
    model->offerConfigurationTip(&collaborationtips::openDriveConfigurationCollaborationTip, moreButton, first);
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].id, "openDriveConfigurationCollaborationTip");
    EXPECT_EQ(presenter->shown[0].contentWidth, 325);
    presenter->answer(0, OnboardingTip::ActionOrigin::button);
    // Lets work queued for the main queue finish before the flow's calls are read.
    MainQueue::drain();
    EXPECT_EQ(flow->calls, (std::vector<std::string>{"configure Work"}));
    EXPECT_EQ(storage->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);

    // Dismissed: the main tab bar's co-editing tip is done too, nothing is configured.
    storage->enableTip("openDriveConfigurationCollaborationTip");
    model->offerConfigurationTip(&collaborationtips::openDriveConfigurationCollaborationTip, moreButton, first);
    ASSERT_EQ(presenter->shown.size(), 2u);
    // The same tip with the other button: the origin alone decides between opening the
    // configuration and retiring the related tip.
    presenter->answer(1, OnboardingTip::ActionOrigin::dimissButton);
    EXPECT_EQ(storage->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(flow->calls.size(), 1u);

    // No row: nothing to point at, the tip is obsolete.
    storage->enableTip("openDriveConfigurationCollaborationTip");
    model->offerConfigurationTip(&collaborationtips::openDriveConfigurationCollaborationTip, nullptr, std::nullopt);
    EXPECT_EQ(presenter->shown.size(), 2u);
    EXPECT_EQ(storage->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
}
