// The test scenario document: every key required, exact names, each sub-scenario decoded once by its
// type over its default, the default for anything rejected, and the rejection logged with its reason.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "Common/Logger/Logger.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

nlohmann::json fullDocument()
{
    nlohmann::json document = nlohmann::json::object();
    for (const auto& key : Scenario::subScenarioKeys())
        document[key] = nlohmann::json::object();
    document["statusScenario"] = {{"unstableConnection", true}, {"status", 1}};
    document["generateAllAlerts"] = false;
    document["generateAllNotifications"] = true;
    document["updateAvailable"] = true;
    return document;
}

}  // namespace

TEST(Scenario, DecodesAFullDocumentAndIgnoresExtraKeys)
{
    auto document = fullDocument();
    document["somethingElse"] = 3;
    auto scenario = Scenario::makeFrom({{"scenario", document.dump()}});
    ASSERT_NE(scenario, Scenario::defaultScenario());
    EXPECT_TRUE(scenario->updateAvailable());
    EXPECT_TRUE(scenario->generateAllNotifications());
    EXPECT_FALSE(scenario->generateAllAlerts());
    // A sub-scenario names what it changes; the rest is its default, and unknown keys are ignored.
    EXPECT_TRUE(scenario->statusScenario()->unstableConnection);
    EXPECT_EQ(scenario->statusScenario()->statusInfo, StatusScenario::defaultStatusInfo());
    EXPECT_EQ(scenario->helpScenario(), HelpScenario::defaultScenario()) << "{} is the area's default object";
    // The encoding writes the sixteen keys in the document's order.
    auto encoded = scenario->encode();
    ASSERT_EQ(encoded.size(), 16u);
    EXPECT_EQ(encoded.begin().key(), "statusScenario");
    EXPECT_EQ((--encoded.end()).key(), "updateAvailable");
}

TEST(Scenario, RejectedDocumentsGiveTheDefaultAndAreLogged)
{
    auto recorder = std::make_shared<RecordingLogBackend>();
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
        {"a sub-scenario flag of another kind", with("helpScenario", {{"logsEnabled", "yes"}})},
        {"a status without one of its nine keys", with("statusScenario", {{"statusInfo", {{"connected", true}}}})},
        {"a drive that does not decode", with("drivesScenario", {{"drives", {{{"driveName", 3}}}}})},
        {"a skipped file that does not decode", with("statusScenario", {{"newSkippedFiles", {{{"path", "undecodable"}}}}})},
        {"a login answer of another kind", with("loginScenario", {{"shouldUseSSO", "no"}})},
        {"a lock that does not decode", with("collaborationScenario", {{"locks", {{"/a/b.docx", 3}}}})},
        {"a proxy without its password", with("preferencesScenario", {{"proxySettings", {{"proxyEnabled", true}}}})},
        {"a launch-at-login flag of another kind", with("preferencesScenario", {{"isAutoLaunchEnabled", "yes"}})},
        {"limits of another kind", with("preferencesScenario", {{"bandwidthThrottling", {{"maxUploadKBps", "100"}, {"maxDownloadKBps", 0}}}})},
        {"a co-editing option outside 0 to 2",
         with("preferencesScenario", {{"collaborationSettings", {{"collaborationEnabled", true}, {"collaborationOptions", {0, 3}}}}})},
        {"an offline folder of no state", with("offlineFoldersScenario",
                                               {{"offlineFolders", {{{"driveName", "W"}, {"path", "/a"}, {"size", 0}, {"state", 9}}}}})},
    };
    for (const auto& c : cases) {
        auto decoded = Scenario::decode(c.document);
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_EQ(Scenario::makeFrom({{"scenario", c.document}}), Scenario::defaultScenario()) << c.name;
    }
    Logger::sharedLogger()->flush();
    auto log = recorder->text();
    EXPECT_NE(log.find("Test scenario rejected"), std::string::npos) << log;
    EXPECT_NE(log.find("Missing key \\\"updateAvailable\\\""), std::string::npos) << log;
    Logger::sharedLogger()->updateBackends({});
    Logging::updateLevel(level);
    EXPECT_EQ(Scenario::makeFrom({}), Scenario::defaultScenario());
    EXPECT_FALSE(Scenario::defaultScenario()->updateAvailable());
    EXPECT_EQ(Scenario::defaultScenario()->loginScenario(), LoginScenario::defaultScenario());
}

TEST(Scenario, TheEncodingDecodesToTheSameScenario)
{
    auto document = fullDocument();
    document["helpScenario"] = {{"logsEnabled", true}};
    document["loginScenario"] = {{"steps", {"username"}}, {"domainsWithUserbase", {{"acme.example.com", {"ann"}}}}};
    document["collaborationScenario"] = {{"enabled", true}, {"windows", {{"first", 1}}}};
    document["preferencesScenario"] = {{"isAutoLaunchEnabled", false}};
    auto scenario = Scenario::decode(document.dump());
    ASSERT_TRUE(scenario) << scenario.error().message;
    auto again = Scenario::decode((*scenario)->encode().dump());
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ((*again)->encode(), (*scenario)->encode());
    EXPECT_TRUE((*again)->helpScenario()->logsEnabled);
    EXPECT_FALSE((*again)->helpScenario()->shouldContactSupportFail);
    EXPECT_EQ((*again)->loginScenario()->steps, std::vector<std::string>{"username"});
    EXPECT_EQ((*again)->loginScenario()->associatedAuthCode, "plain-mock-permit") << "the default's answers where none is given";
    EXPECT_TRUE((*again)->collaborationScenario()->enabled);
    EXPECT_TRUE((*again)->collaborationScenario()->defaultApplication);
    EXPECT_FALSE((*again)->preferencesScenario()->isAutoLaunchEnabled);
    EXPECT_EQ((*again)->preferencesScenario()->bandwidthThrottling.maxUploadKBps(), 0);
}

TEST(Scenario, EveryScenarioOfTheScreenshotWalkDecodes)
{
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_UI_SCENARIOS_DIR)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream file(entry.path());
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto scenario = Scenario::decode(text);
        EXPECT_TRUE(scenario) << entry.path().filename() << ": " << (scenario ? "" : scenario.error().message);
        ++decoded;
    }
    EXPECT_GT(decoded, 0);
}
