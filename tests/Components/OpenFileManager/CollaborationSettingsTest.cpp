// The co-editing settings' dictionary form as the user preferences store it: what decodes, what is
// refused as a whole, and which settings compare equal.
#include <gtest/gtest.h>

#include "Components/UserPreferences/CollaborationSettings.h"

// Each row pairs a dictionary with the settings it must decode to. The options array is read two
// numbers at a time, application then option: [1, 2] gives excel never, and in [0, 1, 0, 2] word
// is named twice and the later pair wins, so it ends as never. A null integration counts as none,
// but a number there refuses the dictionary, as does a missing enabled flag or a 1 in place of
// true.
TEST(CollaborationSettings, DecodesTheFlatPairArrayAndRefusesAnyBadPairAsAWhole)
{
    struct Row {
        nlohmann::json dictionary;
        std::optional<CollaborationSettings> expected;  // none: refused
    } rows[] = {
        {{{"collaborationEnabled", true}, {"collaborationOptions", {1, 2}}}, CollaborationSettings(true, std::nullopt, {{CollaborativeApplication::excel, CollaborationOption::never}})},
        {{{"collaborationEnabled", true}, {"collaborationOptions", {0, 1, 0, 2}}}, CollaborationSettings(true, std::nullopt, {{CollaborativeApplication::word, CollaborationOption::never}})},
        {{{"collaborationEnabled", false}, {"preferredIntegration", nullptr}, {"collaborationOptions", nlohmann::json::array()}}, CollaborationSettings(false, std::nullopt, {})},
        {{{"collaborationEnabled", true}, {"preferredIntegration", "gdocs"}, {"collaborationOptions", {2, 1}}}, CollaborationSettings(true, "gdocs", {{CollaborativeApplication::powerPoint, CollaborationOption::always}})},
        {{{"collaborationEnabled", true}, {"collaborationOptions", {0, 3}}}, std::nullopt},
        {{{"collaborationEnabled", true}, {"collaborationOptions", {0}}}, std::nullopt},
        {{{"collaborationEnabled", true}, {"collaborationOptions", {{"0", 1}}}}, std::nullopt},
        {{{"collaborationEnabled", 1}, {"collaborationOptions", nlohmann::json::array()}}, std::nullopt},
        {{{"collaborationOptions", nlohmann::json::array()}}, std::nullopt},
        {{{"collaborationEnabled", true}, {"preferredIntegration", 4}, {"collaborationOptions", nlohmann::json::array()}}, std::nullopt},
    };
    for (const auto& row : rows) {
        auto decoded = CollaborationSettings::decode(row.dictionary);
        // This has to be an ASSERT: the comparison below dereferences the decoded optional, which
        // is empty if a row was refused unexpectedly.
        ASSERT_EQ(decoded.has_value(), row.expected.has_value()) << row.dictionary.dump();
        if (row.expected) {
            EXPECT_TRUE(*decoded == *row.expected) << row.dictionary.dump();
        }
    }
    // Only excel given is not the same as all three asking.
    EXPECT_FALSE(*CollaborationSettings::decode(rows[0].dictionary) ==
                 CollaborationSettings::makeForTesting(true, CollaborationOption::ask, CollaborationOption::never, CollaborationOption::ask));
}

TEST(CollaborationSettings, EncodesWhatDecodesBackAndChangesMakeNewSettings)
{
    auto defaults = CollaborationSettings::defaultSettings();
    auto encoded = defaults.encode();
    EXPECT_EQ(encoded["collaborationEnabled"], true);
    // With no preferred integration the key is left out, not written as null.
    EXPECT_FALSE(encoded.contains("preferredIntegration"));
    // Three applications with two numbers each make six, so applications left at the default
    // option are written too.
    EXPECT_EQ(encoded["collaborationOptions"].size(), 6u);
    EXPECT_TRUE(*CollaborationSettings::decode(encoded) == defaults);
    // These pairs are (2, 0), (0, 0) and (1, 0): every application on ask, listed in another
    // order, which must not affect equality.
    auto reordered = nlohmann::json{{"collaborationEnabled", true}, {"collaborationOptions", {2, 0, 0, 0, 1, 0}}};
    EXPECT_TRUE(*CollaborationSettings::decode(reordered) == defaults);

    auto changed = defaults.updatingOption(CollaborationOption::always, CollaborativeApplication::powerPoint);
    EXPECT_EQ(changed.option(CollaborativeApplication::powerPoint), CollaborationOption::always);
    // The update returns a new value, so the original must still say ask, while the copy keeps the
    // other fields.
    EXPECT_EQ(defaults.option(CollaborativeApplication::powerPoint), CollaborationOption::ask);
    EXPECT_FALSE(changed.preferredIntegration());
    EXPECT_TRUE(changed.collaborationEnabled());
}
