// The co-editing group in the configure-drive dialog offscreen, over real preferences: what shows for
// each kind of integration list, Not set turning "always" into ask, and Save storing the options for the
// drive's user and domain before the drive's own configuration; the drives page's dialog holds the group
// and its save settles the co-editing tips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/ConfigureDrive/CollaborationPreferencesGroup.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "UI/Settings/Drives/ConfigureDrivePresenter.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"

using namespace std::chrono_literals;

namespace {

// Sets up the co-editing view model over real preferences and a list of integrations made here,
// works the widgets found by object name, and reads the result back from the preferences or the
// tips storage. The three tests enter at different places: the dialog's view with the group added,
// the bare group, and the presenter that builds the dialog itself. Configurer stands at the end of
// the save path and counts the saves. A click on Save finishes through the main queue, so the
// tests wait for that count before they read what was stored.
partnerkit::Integration integration(const std::string& appId, std::int64_t priority, const std::string& name)
{
    auto made = partnerkit::Integration::fromJavaScriptRepresentation(
        {{"appId", appId}, {"entryActionId", "edit"}, {"text", name}, {"name", name}, {"actionType", "open"}, {"collaborationPriority", priority}});
    EXPECT_TRUE(made);
    return *made;
}

// Accepts every label, hands each start path back unchanged and completes a save before returning.
// The count goes up before the completion runs, so whoever is called back already sees it.
class Configurer final : public DriveConfiguring {
public:
    int validateLabel(const std::string&) const override { return 0; }
    std::optional<std::string> validateCloudStartPath(const std::string& path) const override { return path; }
    void save(const std::string&, const std::string&, std::function<void(Status)> completion) override
    {
        ++saves;
        completion({});
    }
    int saves = 0;
};

// Fills the place of the alert display the dialog needs: it drops each message and never calls its
// completion.
class RecordingAlertDisplay final : public AlertDisplay {
public:
    void present(const MessageProvider&, Completion) override {}
    void dismissCurrent() override {}
};

// Creates the application only when the process has none yet, as a second one is not allowed. It
// is not deleted and lasts until the process ends, which is why its arguments are static.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneUISettingsTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

// Uses isHidden rather than isVisible: a child that was not hidden itself counts as shown even
// when its parent has never been on the screen, as with the bare group below. Null counts as not
// shown, so a findChild result can be passed straight in.
bool shown(QWidget* widget) { return widget && !widget->isHidden(); }

}  // namespace

TEST(CollaborationPreferencesGroup, SharedTopPriorityNeedsAPickBeforeAlwaysAndSaveStoresForTheUser)
{
    ensureApplication();
    PreferencesWorld world;
    auto drive = Drive::make("Demo", "uuid", "/m", "/o", "ann", "acme.orvane.example", "acme.orvane.example", "dev", "/", std::nullopt);
    // Both have priority 10, so neither wins and the preferred integration starts as Not set.
    auto integrations = std::vector{integration("a", 10, "Alpha"), integration("b", 10, "Beta")};
    auto collaboration = std::make_shared<CollaborationPreferencesViewModel>(
        world.updater, [integrations](const Drive&) { return integrations; }, *drive);
    auto configurer = std::make_shared<Configurer>();
    RecordingAlertDisplay alerts;
    ConfigureDriveViewController view(ConfigureDriveViewModel::create("Demo", "ann", "/", configurer), alerts, nullptr);
    view.addCollaborationGroup(collaboration);
    view.show();

    auto* banner = view.findChild<QLabel*>("ConfigureDriveView-CollaborationBanner");
    auto* preferred = view.findChild<QComboBox*>("PreferredIntegration-Face");
    auto* word = view.findChild<QComboBox*>("PreferencesTab-CollabDropdownFace-0");
    auto* save = view.findChild<QPushButton*>("ConfigureDriveView-SaveButton");
    ASSERT_TRUE(banner && preferred && word && save);
    EXPECT_TRUE(shown(banner));
    EXPECT_EQ(banner->text().toStdString(), "Co-editing settings are shared between all drives connected to the same domain by the same user.");
    EXPECT_TRUE(preferred->isEnabled());
    EXPECT_EQ(preferred->currentText(), "Not set");
    auto* items = qobject_cast<QStandardItemModel*>(word->model());
    ASSERT_TRUE(items);
    EXPECT_FALSE(items->item(1)->isEnabled()) << "always needs an integration first";
    EXPECT_FALSE(save->isEnabled());

    // Rows are 0 for Not set, 1 for Alpha and 2 for Beta. The signal is emitted by hand because Qt
    // sends activated for a user's choice only, not when the index is set from code.
    emit preferred->activated(2);  // Beta
    EXPECT_TRUE(items->item(1)->isEnabled());
    emit word->activated(1);  // always
    EXPECT_EQ(word->currentText(), "Always co-edit");
    EXPECT_TRUE(save->isEnabled()) << "co-editing changes alone enable Save";
    emit preferred->activated(0);  // Not set
    EXPECT_EQ(word->currentText(), "Ask");
    emit preferred->activated(1);  // Alpha brings the parked options back
    EXPECT_EQ(word->currentText(), "Always co-edit");

    save->click();
    // The options are stored before the drive's own configuration, so once the configurer has
    // counted a save the preferences can be read.
    ASSERT_TRUE(MainQueue::runUntil([&] { return configurer->saves == 1; }, 5s));
    auto stored = CollaborationSettings::decode(world.restartedUpdater()->collaborationSettingsForDrive(*drive));
    ASSERT_TRUE(stored);
    // Alpha was the last pick, so its id is stored, not that of Beta, which was chosen earlier.
    EXPECT_EQ(stored->preferredIntegration(), "a");
    EXPECT_EQ(optionOf(*stored, CollaborativeApplication::word), CollaborationOption::always);
}

TEST(CollaborationPreferencesGroup, WithoutUsableAppsOnlyTheNoAppsTextShows)
{
    ensureApplication();
    struct Case {
        const char* name;
        bool doubleClick;
        std::vector<partnerkit::Integration> integrations;
        std::string text;
    };
    // Each row has one cause: the first has an integration but the setting is off, the second has
    // the setting on but no integration. The text shown therefore tells which of the two was
    // found.
    const Case cases[] = {
        {"double-click co-editing off", false, {integration("a", 5, "Alpha")}, "Double-click collaboration is currently disabled for the user."},
        {"no co-editing integration", true, {}, "Currently you don\u2019t have any apps that can use this option."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New preferences for each row, so the setting switched off in the first does not reach
        // the second.
        PreferencesWorld world;
        world.updater->updateDoubleClickCollaboration(c.doubleClick, nullptr);
        auto drive = Drive::make("Demo", "uuid", "/m", "/o", "ann", "acme.orvane.example", "acme.orvane.example", "dev", "/", std::nullopt);
        auto integrations = c.integrations;
        CollaborationPreferencesGroup group(std::make_shared<CollaborationPreferencesViewModel>(
                                                world.updater, [integrations](const Drive&) { return integrations; }, *drive),
                                            {});
        auto* noApps = group.findChild<QLabel*>("ConfigureDriveView-NoCollaborationAppsLabel");
        ASSERT_TRUE(noApps);
        EXPECT_TRUE(shown(noApps));
        EXPECT_EQ(noApps->text().toStdString(), c.text);
        EXPECT_FALSE(shown(group.findChild<QWidget*>("ConfigureDriveView-ResetCollaborationButton")));
        EXPECT_FALSE(shown(group.findChild<QLabel*>("ConfigureDriveView-CollaborationBanner")));
    }
}

TEST(CollaborationPreferencesGroup, TheDrivesPagesDialogHoldsTheGroupAndItsSaveSettlesTheCoEditingTips)
{
    ensureApplication();
    PreferencesWorld world;
    // Both tips are seeded here by their ids; the check before the save finds the first one
    // enabled, so done afterwards is the save's doing.
    auto storage = std::make_shared<InMemoryTipsStorage>(std::set<std::string>{"openDrivesCollaborationTip", "openDriveConfigurationCollaborationTip"});
    auto tips = OnboardingTipsCenter::create(storage, nullptr);
    auto configurer = std::make_shared<Configurer>();
    ConfigureDrivePresenter presenter([&](const std::shared_ptr<Drive>&) { return configurer; }, std::make_shared<RecordingAlertDisplay>());
    auto integrations = std::vector{integration("a", 10, "Alpha")};
    // Set before present, so that the factory is in place when the dialog is built. The last
    // argument is the only link from the group to the tips: the view model calls it with a tip's
    // id and the centre marks that tip as done.
    presenter.setCollaborationFactory([&](const Drive& drive) {
        return std::make_shared<CollaborationPreferencesViewModel>(
            world.updater, [integrations](const Drive&) { return integrations; }, drive,
            [tips](const std::string& tipId) { tips->markTipAsDone(tipId); });
    });
    auto drive = Drive::make("Demo", "uuid", "/m", "/o", "ann", "acme.orvane.example", "acme.orvane.example", "dev", "/", std::nullopt);
    presenter.present(drive, false);
    ASSERT_TRUE(presenter.currentDialog());
    auto* word = presenter.currentDialog()->findChild<QComboBox*>("PreferencesTab-CollabDropdownFace-0");
    auto* save = presenter.currentDialog()->findChild<QPushButton*>("ConfigureDriveView-SaveButton");
    ASSERT_TRUE(word && save) << "no co-editing group in the dialog";
    EXPECT_EQ(storage->tipState("openDrivesCollaborationTip"), OnboardingTipState::enabled);

    // With a single integration there is no tie to settle, so always can be chosen at once,
    // without a preferred pick as in the first test.
    emit word->activated(1);  // always
    ASSERT_TRUE(save->isEnabled());
    save->click();
    ASSERT_TRUE(MainQueue::runUntil([&] { return configurer->saves == 1; }, 5s));
    EXPECT_EQ(storage->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(storage->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
}
