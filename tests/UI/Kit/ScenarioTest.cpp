// The test scenario document: every key required, exact names, each sub-scenario decoded once by its
// type over its default, the default for anything rejected, and the rejection logged with its reason.
#include <filesystem>
#include <fstream>
#include <functional>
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

// Each area as a document gives it: one sub-scenario that decodes, read back through the area's type, and
// one with a field of the wrong kind, which rejects the whole document with an error naming the area and
// the field. The areas not named stay at their defaults.
TEST(Scenario, EveryAreaDecodesOnceIntoItsTypeAndABadSubScenarioRejectsTheDocument)
{
    const nlohmann::json drive = {{"driveName", "Work"},   {"driveUUID", "work-1"},   {"mountPoint", "/tmp/work"},
                                  {"offlinePath", ""},     {"deviceID", "device"},    {"mountStatus", true},
                                  {"cloudStartPath", ""},  {"username", "ann"},       {"domainURLString", "a.example.com"},
                                  {"actualDomainURLString", "https://a.example.com"}};
    const nlohmann::json recent = {{"path", "/tmp/work/Plan.docx"}, {"modifiedAt", 1797603000}, {"drive", drive},
                                   {"entryId", "e-1"},              {"source", {{"base", "cloud"}}}};
    const nlohmann::json upload = {{"path", "/Plan.docx"}, {"driveId", "work-1"}, {"state", {{"base", "failed"}, {"reason", 3}}},
                                   {"timestamp", 788918400}};
    const nlohmann::json hit = {{"path", "/Team/Plan.docx"}, {"entryId", "h-1"}, {"lastModifiedTimestamp", 1.7e12}, {"type", "file"},
                                {"owner", {{"firstName", "Ann"}, {"lastName", "Lee"}}}};
    auto recentWith = [&](const char* key, nlohmann::json value) {
        auto entry = recent;
        entry[key] = std::move(value);
        return entry;
    };
    struct Case {
        const char* area;
        nlohmann::json good;
        std::function<bool(const Scenario&)> reads;  // the good sub-scenario as its type holds it
        nlohmann::json bad;
        const char* field;  // what the rejection names besides the area
    };
    const Case cases[] = {
        {"statusScenario", {{"unstableConnection", true}}, [](const Scenario& s) { return s.statusScenario()->unstableConnection; },
         {{"unstableConnection", 1}}, "unstableConnection"},
        {"drivesScenario", {{"drives", {drive}}},
         [](const Scenario& s) { return s.drivesScenario()->drives.size() == 1 && s.drivesScenario()->drives[0]->mountStatus; },
         {{"shouldForceEject", "yes"}}, "shouldForceEject"},
        {"offlineFoldersScenario", {{"offlineFolders", {{{"driveName", "W"}, {"path", "/a"}, {"size", 0}, {"state", 0}}}}},
         [](const Scenario& s) { return s.offlineFoldersScenario()->offlineFolders.size() == 1; },
         {{"offlineFolders", {{{"driveName", "W"}, {"path", "/a"}, {"size", 0}, {"state", 9}}}}}, "offlineFolders"},
        {"recentsScenario", {{"entries", {recent}}, {"requireDrives", true}},
         [](const Scenario& s) {
             const auto& recents = *s.recentsScenario();
             return recents.requireDrives && recents.entries.size() == 1 && recents.entries[0].path() == "/tmp/work/Plan.docx" &&
                    recents.entries[0].entryId() == std::optional<std::string>("e-1") && !recents.error;
         },
         {{"entries", {recent, recentWith("drive", "Work")}}}, "drive"},
        {"recentsScenario", {{"error", -3}},
         [](const Scenario& s) {
             return s.recentsScenario()->error == RecentsOperationErrorCode::noDriveMounted && s.recentsScenario()->entries.size() == 52;
         },
         {{"error", 7}}, "error"},
        {"uploadScenario", {{"entries", {upload}}},
         [](const Scenario& s) {
             const auto& entries = s.uploadScenario()->entries;
             return entries.size() == 1 && entries[0].state == CollaborationUpload::State::failed && entries[0].reason == 3;
         },
         {{"entries", {upload, {{"path", "/b"}, {"driveId", "work-1"}, {"state", "failed"}, {"timestamp", 1}}}}}, "state"},
        {"helpScenario", {{"logsEnabled", true}}, [](const Scenario& s) { return s.helpScenario()->logsEnabled; },
         {{"logsEnabled", nullptr}}, "logsEnabled"},
        {"preferencesScenario", {{"isAutoLaunchEnabled", false}},
         [](const Scenario& s) { return !s.preferencesScenario()->isAutoLaunchEnabled; }, {{"isAutoLaunchEnabled", "no"}}, "isAutoLaunchEnabled"},
        {"loginScenario", {{"steps", {"username"}}},
         [](const Scenario& s) { return s.loginScenario()->steps == std::vector<std::string>{"username"}; }, {{"shouldUseSSO", 0}}, "shouldUseSSO"},
        {"skippedScenario", {{"ignoreShouldFail", true}}, [](const Scenario& s) { return s.skippedScenario()->ignoreShouldFail; },
         {{"ignoreShouldFail", "true"}}, "ignoreShouldFail"},
        {"searchScenario", {{"pagesPerDrive", {{"work-1", {{{"entries", {hit}}, {"shouldFail", false}}}}}}, {"searchDelay", 0.5}},
         [](const Scenario& s) {
             const auto& search = *s.searchScenario();
             return search.searchDelay == 0.5 && search.pagesPerDrive.at("work-1").size() == 1 &&
                    search.pagesPerDrive.at("work-1")[0].entries.size() == 1;
         },
         {{"pagesPerDrive", {{"work-1", {{{"entries", {{{"type", "file"}}}}, {"shouldFail", false}}}}}}}, "entries"},
        {"onboardingTipScenario", {{"enabledTips", {"openDrivesCollaborationTip"}}},
         [](const Scenario& s) { return s.onboardingTipScenario()->enabledTips == std::vector<std::string>{"openDrivesCollaborationTip"}; },
         {{"enabledTips", {"openDrivesCollaborationTip", 2}}}, "enabledTips"},
        {"onboardingScenario", {{"groups", {"collaborationTutorial"}}},
         [](const Scenario& s) { return s.onboardingScenario()->groups == std::vector{OnboardingPageGroupId::collaborationTutorial}; },
         {{"groups", {"collaboration", "tutorial"}}}, "tutorial"},
        {"collaborationScenario", {{"enabled", true}}, [](const Scenario& s) { return s.collaborationScenario()->enabled; },
         {{"locks", {{"/a/b.docx", 3}}}}, "locks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.good.dump());
        auto document = fullDocument();
        document[c.area] = c.good;
        auto decoded = Scenario::decode(document.dump());
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_TRUE(c.reads(**decoded));
        EXPECT_TRUE(Scenario::decode((*decoded)->encode().dump())) << "its encoding decodes again";
        if (std::string(c.area) != "recentsScenario") {
            EXPECT_EQ((*decoded)->recentsScenario(), RecentsScenario::defaultScenario()) << "an area given {} is its default";
        }
        if (std::string(c.area) != "searchScenario") {
            EXPECT_EQ((*decoded)->searchScenario(), SearchScenario::defaultScenario());
        }

        document[c.area] = c.bad;
        auto rejected = Scenario::decode(document.dump());
        ASSERT_FALSE(rejected) << "a bad " << c.area << " rejects the whole document";
        EXPECT_NE(rejected.error().message.find(c.area), std::string::npos) << rejected.error().message;
        EXPECT_NE(rejected.error().message.find(c.field), std::string::npos) << rejected.error().message;
        EXPECT_EQ(Scenario::makeFrom({{"scenario", document.dump()}}), Scenario::defaultScenario());
    }
    // The default scenario's areas are each type's own default.
    const auto& fallback = *Scenario::defaultScenario();
    EXPECT_EQ(fallback.recentsScenario()->entries.size(), 52u);
    EXPECT_EQ(fallback.recentsScenario()->entries.front().path(), "/mock/file.pdf");
    EXPECT_TRUE(fallback.uploadScenario()->entries.empty());
    EXPECT_TRUE(fallback.searchScenario()->pagesPerDrive.empty());
    EXPECT_TRUE(fallback.onboardingTipScenario()->enabledTips.empty());
    EXPECT_TRUE(fallback.onboardingScenario()->groups.empty());
}
