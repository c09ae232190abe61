// The test scenario document: every key required, exact names, the default for anything rejected, and
// the rejection logged with its reason.
#include <gtest/gtest.h>

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

// Builds a document with all required keys, which the tests then bend one key at a time, so a
// rejection has a single cause. Sub-scenarios start as empty objects, and the status one and the
// three flags are then filled in, with generateAllAlerts set apart from the other two flags so
// that a mix-up shows. The text goes in under "scenario": decode gives nothing for a bad document,
// and makeFrom falls back to the default.
nlohmann::json fullDocument()
{
    nlohmann::json document = nlohmann::json::object();
    for (const auto& key : OVTestScenario::subScenarioKeys())
        document[key] = nlohmann::json::object();
    document["statusScenario"] = {{"status", 1}};
    document["generateAllAlerts"] = false;
    document["generateAllNotifications"] = true;
    document["updateAvailable"] = true;
    return document;
}

}  // namespace

TEST(OVTestScenario, DecodesAFullDocumentAndIgnoresExtraKeys)
{
    auto document = fullDocument();
    document["somethingElse"] = 3;
    auto scenario = OVTestScenario::makeFrom({{"scenario", document.dump()}});
    // A rejected document gives the default and not an empty result, so being different from it is
    // the sign that decoding worked. It is fatal because the checks below would otherwise read the
    // default.
    ASSERT_NE(scenario, OVTestScenario::defaultScenario());
    EXPECT_TRUE(scenario->updateAvailable());
    EXPECT_TRUE(scenario->generateAllNotifications());
    EXPECT_FALSE(scenario->generateAllAlerts());
    EXPECT_EQ(scenario->subScenario("statusScenario"), (nlohmann::json{{"status", 1}}));
    // The encoding writes the sixteen keys in the document's order.
    auto encoded = scenario->encode();
    // Sixteen also shows that "somethingElse" was dropped and not carried through.
    ASSERT_EQ(encoded.size(), 16u);
    EXPECT_EQ(encoded.begin().key(), "statusScenario");
    EXPECT_EQ((--encoded.end()).key(), "updateAvailable");
}

TEST(OVTestScenario, RejectedDocumentsGiveTheDefaultAndAreLogged)
{
    auto recorder = std::make_shared<RecordingLogBackend>();
    // The logger and its level are shared by the whole process, so the level is remembered here
    // and put back at the end. Verbose keeps the rejection from being filtered out.
    int level = Logging::level();
    Logging::updateLevel(static_cast<int>(LoggingLevel::verbose));
    Logger::sharedLogger()->updateBackends({recorder});
    Logger::sharedLogger()->flush();  // the new backends are in place before the first record
    struct Case {
        std::string name;
        std::string document;
    };
    auto without = [](const char* key) {
        auto document = fullDocument();
        document.erase(key);
        return document.dump();
    };
    auto with = [](const char* key, nlohmann::json value) {
        auto document = fullDocument();
        document[key] = std::move(value);
        return document.dump();
    };
    // Moves the value to a name that differs only in its first letter. The number of keys stays
    // the same, so only an exact comparison of names rejects it.
    auto renamed = [] {
        auto document = fullDocument();
        document["StatusScenario"] = document["statusScenario"];
        document.erase("statusScenario");
        return document.dump();
    };
    const Case cases[] = {
        {"not JSON", "{nope"},
        {"an array", "[]"},
        {"without updateAvailable", without("updateAvailable")},
        {"a flag as a string", with("generateAllAlerts", "true")},
        {"a null sub-scenario", with("drivesScenario", nullptr)},
        {"a key in another letter case", renamed()},
    };
    for (const auto& c : cases) {
        auto decoded = OVTestScenario::decode(c.document);
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_EQ(OVTestScenario::makeFrom({{"scenario", c.document}}), OVTestScenario::defaultScenario()) << c.name;
    }
    // Waits for the queued records to reach the recorder before its text is read.
    Logger::sharedLogger()->flush();
    auto log = recorder->text();
    EXPECT_NE(log.find("Test scenario rejected"), std::string::npos) << log;
    // The searched text has a backslash before each quote, because the recorded message holds its
    // quotes escaped.
    EXPECT_NE(log.find("Missing key \\\"updateAvailable\\\""), std::string::npos) << log;
    // Detaches the recorder, so later tests do not log into it. The checks above are all
    // non-fatal, so a failed one does not skip this clean-up.
    Logger::sharedLogger()->updateBackends({});
    Logging::updateLevel(level);
    EXPECT_EQ(OVTestScenario::makeFrom({}), OVTestScenario::defaultScenario());
    EXPECT_FALSE(OVTestScenario::defaultScenario()->updateAvailable());
    EXPECT_TRUE(OVTestScenario::defaultScenario()->subScenario("loginScenario").is_object());
}
