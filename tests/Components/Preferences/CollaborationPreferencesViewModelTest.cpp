/*
 * Checks how co-editing settings are encoded for storage and how the preferences view model turns
 * a drive's offered integrations into a default, dropdown entries and edited settings. Models
 * mostly come from the fixture's makeModel, which feeds them a fixed integration list and the
 * updater of one PreferencesWorld; edits are made on the model, and save hands them on for
 * storage. Tests that need a stored preference write it through the updater before building the
 * model. The last test reads the result back through a restarted updater.
 */
#include <gtest/gtest.h>

#include "Components/Preferences/CollaborationPreferencesViewModel.h"
#include "PartnerIntegrations/IntegrationIdentity.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"

namespace {

partnerkit::Integration integration(const std::string& appId, std::int64_t priority, std::optional<std::string> name = std::nullopt,
                                    const std::string& actionType = "open", const std::string& entryActionId = "edit")
{
    nlohmann::json json = {{"appId", appId}, {"entryActionId", entryActionId}, {"text", "Open in " + appId},
                           {"actionType", actionType}, {"collaborationPriority", priority}, {"collaboration", true}};
    // Without a name the title is worked out from the entry's other data, which the mswopibeta
    // cases below rely on.
    if (name)
        json["name"] = *name;
    auto made = partnerkit::Integration::fromJavaScriptRepresentation(json);
    EXPECT_TRUE(made) << made.error().description();
    return *made;
}

// The UUID is built from the user, so two calls with the same user give the same UUID, and a test
// that needs another drive has to change it afterwards.
std::shared_ptr<Drive> testDrive(const std::string& user = "ann")
{
    return Drive::make("Demo", "uuid-" + user, "/m", "/o", user, "acme.orvane.example", "acme.orvane.example", "dev", "/", std::nullopt);
}

class CollaborationPreferencesViewModelTest : public ::testing::Test {
protected:
    CollaborationPreferencesViewModel makeModel(std::vector<partnerkit::Integration> integrations, const Drive& drive)
    {
        // The list is captured by value, as the parameter is gone once makeModel returns; the tip
        // callback captures this, so a model must not outlive its fixture.
        return CollaborationPreferencesViewModel(
            world.updater, [integrations](const Drive&) { return integrations; }, drive, [this](const std::string& tip) { tips.push_back(tip); });
    }
    PreferencesWorld world;
    std::vector<std::string> tips;
};

std::vector<std::string> titles(const std::vector<IntegrationChoice>& choices)
{
    std::vector<std::string> out;
    for (const auto& choice : choices)
        out.push_back(choice.title());
    return out;
}

}  // namespace

TEST(CollaborationSettings, EncodesFlatPairsAndRefusesMalformedDictionaries)
{
    auto settings = CollaborationSettings::defaultSettings()
                        .updatingPreferredIntegration("gdocs")
                        .updatingOption(CollaborationOption::never, CollaborativeApplication::excel);
    auto json = settings.encode();
    // Three applications, each as an application number followed by an option number in one flat
    // array: 3 * 2 = 6 entries.
    EXPECT_EQ(json["collaborationOptions"].size(), 6u);
    EXPECT_EQ(CollaborationSettings::decode(json), settings);
    EXPECT_FALSE(CollaborationSettings::defaultSettings().encode().contains("preferredIntegration"));

    // Reads as the pairs (0, 1) and (0, 2): application 0 is word and appears twice, and the later
    // option 2, never, replaces the earlier one.
    auto laterWins = CollaborationSettings::decode({{"collaborationEnabled", true}, {"collaborationOptions", {0, 1, 0, 2}}});
    ASSERT_TRUE(laterWins);
    EXPECT_EQ(laterWins->collaborationOptions().at(CollaborativeApplication::word), CollaborationOption::never);
    EXPECT_EQ(optionOf(*laterWins, CollaborativeApplication::excel), CollaborationOption::ask) << "an application without an option asks";
    // In turn: both keys missing, an odd number of entries that leaves an application without an
    // option, an option number 3 that is refused, and a text in place of the boolean.
    for (const auto& bad : {nlohmann::json::object(), nlohmann::json{{"collaborationEnabled", true}, {"collaborationOptions", {0}}},
                            nlohmann::json{{"collaborationEnabled", true}, {"collaborationOptions", {0, 3}}},
                            nlohmann::json{{"collaborationEnabled", "yes"}, {"collaborationOptions", nlohmann::json::array()}}})
        EXPECT_FALSE(CollaborationSettings::decode(bad)) << bad.dump();
}

TEST_F(CollaborationPreferencesViewModelTest, IntegrationsDefaultAndDropdownEntriesFollowPriorities)
{
    auto drive = testDrive();
    struct Case {
        const char* name;
        std::vector<partnerkit::Integration> integrations;
        std::vector<std::string> expectedChoices;
        bool hasDefault;
    };
    // A single highest priority is the default and then the sole dropdown entry, so Google at 5
    // hides Box at 1. A tie at the top gives no default: "Not set" comes first, then the rest by
    // falling priority, B and C at 10 before A at 1. The three mswopibeta entries have two
    // distinct titles, so msBetaWordEdit and msBetaExcelEdit merge into one choice.
    const Case cases[] = {
        {"none", {}, {"Not set"}, false},
        {"one top priority is the default", {integration("gdocs", 5, "Google"), integration("box", 1, "Box")}, {"Google"}, true},
        {"two share the top", {integration("a", 1, "A"), integration("b", 10, "B"), integration("c", 10, "C")}, {"Not set", "B", "C", "A"}, false},
        {"share and zero priorities are left out", {integration("s", 9, "S", "share"), integration("z", 0, "Z"), integration("o", 3, "O")}, {"O"}, true},
        {"one app id with two names is kept twice",
         {integration("mswopibeta", 4, {}, "open", "msBetaWordEdit"), integration("mswopibeta", 4, {}, "open", "msBetaWordDesktopEdit"),
          integration("mswopibeta", 4, {}, "open", "msBetaExcelEdit")},
         {"Not set", "Microsoft Office Online", "Microsoft Office Desktop"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(c.integrations, *drive);
        EXPECT_EQ(titles(model.availableIntegrations()), c.expectedChoices);
        EXPECT_EQ(model.defaultIntegration().has_value(), c.hasDefault);
        EXPECT_EQ(model.isAlwaysBlocked(), !c.hasDefault);
    }
    CollaborationPreferencesViewModel withoutProvider(world.updater, {}, *drive);
    EXPECT_EQ(titles(withoutProvider.availableIntegrations()), std::vector<std::string>{"Not set"});
    EXPECT_FALSE(withoutProvider.showsBanner());
}

TEST_F(CollaborationPreferencesViewModelTest, NotSetParksOptionsAndAPickBringsThemBackButResetDropsThem)
{
    auto drive = testDrive();
    auto model = makeModel({integration("a", 10, "A"), integration("b", 10, "B")}, *drive);
    model.setPreferredIntegration(model.integrations()[0]);
    model.setOption(CollaborativeApplication::word, CollaborationOption::always);
    model.setOption(CollaborativeApplication::excel, CollaborationOption::never);
    EXPECT_FALSE(model.isAlwaysBlocked());

    // Going back to not set shows word as ask but remembers its always; excel's never is
    // untouched. Picking b restores always although it was chosen under a, so the parked options
    // are not tied to one integration.
    model.setPreferredIntegration(std::nullopt);
    EXPECT_EQ(optionOf(model.settings(), CollaborativeApplication::word), CollaborationOption::ask);
    EXPECT_EQ(optionOf(model.settings(), CollaborativeApplication::excel), CollaborationOption::never);
    EXPECT_TRUE(model.isAlwaysBlocked());
    model.setPreferredIntegration(model.integrations()[1]);
    EXPECT_EQ(optionOf(model.settings(), CollaborativeApplication::word), CollaborationOption::always);
    EXPECT_EQ(model.settings().preferredIntegration(), "b");

    model.setPreferredIntegration(std::nullopt);
    // Reset also forgets the parked options, so the pick after it has nothing to bring back.
    model.resetOptions();
    EXPECT_FALSE(model.unsavedCollaborationOptions());
    model.setPreferredIntegration(model.integrations()[0]);
    EXPECT_EQ(optionOf(model.settings(), CollaborativeApplication::word), CollaborationOption::ask) << "reset is not undone by a later pick";
}

TEST_F(CollaborationPreferencesViewModelTest, PreferredIntegrationMatchesItsWholeIdentifier)
{
    auto drive = testDrive();
    // "mswopi" is a part of the beta's identifier; only the beta may match it.
    auto plain = integration("mswopi", 10, "Microsoft Office Online");
    auto beta = integration("mswopibeta", 10);
    auto stored = CollaborationSettings::defaultSettings().updatingPreferredIntegration(partnerkit::uniqueIdentifier(beta));
    world.updater->updateCollaborationSettings(stored.encode(), *drive);

    auto model = makeModel({plain, beta}, *drive);
    auto preferred = model.preferredIntegration();
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->appId(), "mswopibeta");

    stored = stored.updatingPreferredIntegration("gdocs2");  // holds "gdocs", but names another integration
    world.updater->updateCollaborationSettings(stored.encode(), *drive);
    // Both priorities are 3, so no default can stand in for the preference that fails to match.
    EXPECT_FALSE(makeModel({integration("gdocs", 3, "Google"), integration("box", 3, "Box")}, *drive).preferredIntegration());
}

TEST_F(CollaborationPreferencesViewModelTest, SaveStoresForUserAndDomainWithTheDefaultAndSurvivesARestart)
{
    auto drive = testDrive();
    // As the single entry, gdocs is the default; the test picks no integration, so the stored
    // "gdocs" below shows that save writes the default along with the options.
    auto model = makeModel({integration("gdocs", 7, "Google Docs")}, *drive);
    model.setOption(CollaborativeApplication::powerPoint, CollaborationOption::never);
    model.save();
    EXPECT_EQ(tips, (std::vector<std::string>{"openDrivesCollaborationTip", "openDriveConfigurationCollaborationTip"}));

    auto restarted = world.restartedUpdater();
    auto read = CollaborationSettings::decode(restarted->collaborationSettingsForDrive(*drive));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->preferredIntegration(), "gdocs");
    EXPECT_EQ(optionOf(*read, CollaborativeApplication::powerPoint), CollaborationOption::never);

    auto sameUserOtherDrive = testDrive();
    sameUserOtherDrive->driveUUID = "another";
    CollaborationPreferencesViewModel shared(restarted, {}, *sameUserOtherDrive);
    EXPECT_EQ(shared.settings(), *read) << "drives of one user on one domain share the settings";
}
