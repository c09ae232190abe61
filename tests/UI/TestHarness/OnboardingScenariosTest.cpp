// The test scenario's onboarding: the tip and page-group sub-scenarios, the in-memory stores made from
// them, and the uploading-files migrator mock.
#include <gtest/gtest.h>

#include "Components/UIKit/TestHarness/SkippedFilesProviderMock.h"
#include "Components/UIKit/TestHarness/UploadingFilesMigratorMock.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

// Builds a tip with just its id and default set; the other fields keep their initial values. The
// string sits one level down, in tip.id.id, and is the same text that the storage's disableTip,
// enableTip and tipState take.
OnboardingTip tipWithDefault(const std::string& id, bool enabledByDefault)
{
    OnboardingTip tip;
    tip.id.id = id;
    tip.enabledByDefault = enabledByDefault;
    return tip;
}

}  // namespace

TEST(OnboardingScenarios, TheDefaultScenarioSwitchesNoTipAndNoPageGroupOn)
{
    const auto& scenario = *Scenario::defaultScenario();
    auto tips = OnboardingScenarios::makeTipsStorage(scenario);
    // Both tips carry a default of true, so a storage that fell back on a tip's own default would
    // answer true and fail here.
    EXPECT_FALSE(tips->isTipEnabled(tipWithDefault("openDrivesCollaborationTip", true)));
    EXPECT_FALSE(tips->isTipEnabled(tipWithDefault("openDriveConfigurationCollaborationTip", true)));
    auto pages = OnboardingScenarios::makePagesStorage(scenario, "9.1");
    for (auto group : {OnboardingPageGroupId::collaboration, OnboardingPageGroupId::collaborationTutorial}) {
        auto settings = pages->settingsFor(group);
        // A group the scenario does not list still gets a record rather than null: switched off,
        // with no attempts, and stamped with the version handed to makePagesStorage.
        EXPECT_FALSE(settings->enabled);
        EXPECT_EQ(settings->attempts, 0);
        EXPECT_EQ(settings->appVersion, "9.1");
    }
}

TEST(OnboardingScenarios, ListedTipsAloneAreOnWhateverTheirDefaultAndAClosedOneStaysOff)
{
    // The id is listed twice to show that a repeated entry still stands for one tip: a single
    // disableTip below is enough to switch it off.
    auto scenario = scenarioWith({{"onboardingTipScenario", {{"enabledTips", {"openDrivesCollaborationTip", "openDrivesCollaborationTip"}}}}});
    auto tips = OnboardingScenarios::makeTipsStorage(*scenario);
    // The defaults are the reverse of the list: the listed tip has false and the unlisted one
    // true. The answers true and false can therefore come from the list alone.
    auto drives = tipWithDefault("openDrivesCollaborationTip", false);
    EXPECT_TRUE(tips->isTipEnabled(drives));
    EXPECT_FALSE(tips->isTipEnabled(tipWithDefault("openDriveConfigurationCollaborationTip", true)));
    tips->disableTip(drives.id.id);
    EXPECT_FALSE(tips->isTipEnabled(drives));
    // This rules out the enabled state without fixing which other state a closed tip gets.
    EXPECT_NE(tips->tipState(drives.id.id), OnboardingTipState::enabled);
    tips->enableTip(drives.id.id);
    EXPECT_TRUE(tips->isTipEnabled(drives));
}

TEST(OnboardingScenarios, ListedPageGroupsAloneMayBeOfferedAndStoredRecordsAreTheHeldOnes)
{
    auto scenario = scenarioWith({{"onboardingScenario", {{"groups", {"collaborationTutorial"}}}}});
    auto pages = OnboardingScenarios::makePagesStorage(*scenario, "9.1");
    auto tutorial = pages->settingsFor(OnboardingPageGroupId::collaborationTutorial);
    EXPECT_TRUE(tutorial->enabled);
    // A listed group's record has an empty version, although "9.1" was passed in; the unlisted
    // groups of the default scenario get "9.1" instead.
    EXPECT_EQ(tutorial->appVersion, "");
    EXPECT_FALSE(pages->settingsFor(OnboardingPageGroupId::collaboration)->enabled);
    // The record handed out is the one held: a change shows before it is stored back.
    tutorial->attempts = 2;
    EXPECT_EQ(pages->settingsFor(OnboardingPageGroupId::collaborationTutorial)->attempts, 2);
    auto collaboration = pages->settingsFor(OnboardingPageGroupId::collaboration);
    collaboration->enabled = true;
    EXPECT_FALSE(pages->settingsFor(OnboardingPageGroupId::collaboration)->enabled) << "an unlisted group's record is not kept";
    // Storing the record is what makes the change to an unlisted group last: the lookup before
    // this line still gives false, the one after it true.
    pages->set(collaboration, OnboardingPageGroupId::collaboration);
    EXPECT_TRUE(pages->settingsFor(OnboardingPageGroupId::collaboration)->enabled);
}

TEST(OnboardingScenarios, SubScenariosWithoutTheirKeyOrWithAnUnknownGroupDoNotDecode)
{
    struct Case {
        const char* name;
        nlohmann::json tips;
        nlohmann::json groups;
    };
    // In nlohmann's braces a list made up of pairs that start with a text becomes an object, so
    // {{"groups", {true}}} is an object whose "groups" is the array [true].
    for (const auto& [name, tips, groups] : std::initializer_list<Case>{
             {"empty objects", nlohmann::json::object(), nlohmann::json::object()},
             {"not lists", {{"enabledTips", "openDrivesCollaborationTip"}}, {{"groups", "collaboration"}}},
             {"entries not texts", {{"enabledTips", {1}}}, {{"groups", {true}}}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(OnboardingTipScenario::decode(tips));
        EXPECT_FALSE(OnboardingScenario::decode(groups));
    }
    // One known name does not save the list: the unknown "tutorial" makes the decode fail instead
    // of being dropped.
    EXPECT_FALSE(OnboardingScenario::decode({{"groups", {"collaboration", "tutorial"}}}));
    auto known = OnboardingScenario::decode({{"groups", {"collaboration", "collaborationTutorial"}}});
    ASSERT_TRUE(known);
    EXPECT_EQ(known->groups.size(), 2u);
    // Any text names a tip; one that names no tip matches nothing.
    auto anyText = OnboardingTipScenario::decode({{"enabledTips", {"noSuchTip"}}});
    ASSERT_TRUE(anyText);
    EXPECT_EQ(anyText->enabledTips, std::vector<std::string>{"noSuchTip"});
    // A document whose groups do not decode is rejected as a whole.
    auto document = Scenario::defaultScenario()->encode();
    // The document is the encoded default scenario with this one key replaced, so the groups are
    // what the failure below comes from.
    document["onboardingScenario"] = {{"groups", {"tutorial"}}};
    EXPECT_FALSE(Scenario::decode(document.dump()));
}

TEST(UploadingFilesMigratorMock, MovingUploadsOrSkippedFilesAlwaysSucceedsAtOnce)
{
    UploadingFilesMigratorMock migrator(*Scenario::defaultScenario());
    // The drives tab's migrator in test mode is the skipped-files mock; both move a drive's uploads at once.
    const std::pair<const char*, std::shared_ptr<UploadingFilesMigrating>> migrators[] = {
        {"the migrator mock", std::make_shared<UploadingFilesMigratorMock>(*Scenario::defaultScenario())},
        {"the skipped-files mock", std::make_shared<SkippedFilesProviderMock>(*Scenario::defaultScenario())}};
    for (const auto& [name, drivesMigrator] : migrators) {
        SCOPED_TRACE(name);
        bool uploads = false;
        // The flag turns true only if the completion runs and carries no failure, so a completion
        // that is late and one that reports a failure both fail the check. Neither mock needs a
        // drive here: null is passed.
        drivesMigrator->migrateUploadingFiles(nullptr, [&](std::optional<nlohmann::json> failure) { uploads = !failure; });
        EXPECT_TRUE(uploads) << "before the call returns";
    }
    std::optional<UploadingFilesMigrator::Failures> failures;
    // Kept apart from the result, because a completion that was never called and one called with
    // an empty optional would both leave failures empty. Success is a present but empty
    // collection.
    bool called = false;
    migrator.migrateSkippedFiles({}, [&](std::optional<UploadingFilesMigrator::Failures> result) {
        called = true;
        failures = std::move(result);
    });
    ASSERT_TRUE(called);
    ASSERT_TRUE(failures);
    EXPECT_TRUE(failures->empty());
}
