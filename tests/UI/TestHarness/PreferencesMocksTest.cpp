// The test harness's preferences and debug-logging mocks: every read answers the scenario, every change
// is dropped, nothing is announced; the Preferences page's model over them starts from the scenario.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Components/Preferences/PreferencesViewModel.h"
#include "Components/UIKit/TestHarness/LogLevelUpdaterMock.h"
#include "Components/UIKit/TestHarness/PreferencesUpdaterMock.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

// A preferences scenario whose every value differs from the default one.
const nlohmann::json& fixturePreferences()
{
    // Built on the first call and shared afterwards, so callers get a reference that stays valid
    // for the rest of the run.
    static const nlohmann::json preferences = {
        {"proxySettings",
         {{"proxyEnabled", true},
          {"port", "8080"},
          {"address", "proxy.example.com"},
          {"requiresAuthentication", true},
          {"username", "ann"},
          {"password", "secret"}}},
        {"bandwidthThrottling", {{"maxUploadKBps", 100}, {"maxDownloadKBps", 200}}},
        {"isAutoLaunchEnabled", false},
        {"collaborationSettings", {{"collaborationEnabled", false}, {"collaborationOptions", {0, 2, 2, 1}}}},
    };
    return preferences;
}

// Looks the language up by its code and falls back on English when the list has no "de", so a
// caller always gets a language.
const Language& german()
{
    for (const auto& language : DKLanguageSettings::languages())
        if (language.code == "de")
            return language;
    return Language::english();
}

}  // namespace

TEST(PreferencesUpdaterMock, AnswersTheScenarioAfterEveryChangeAndNeverAnnounces)
{
    // Two drives, because the co-editing change below is addressed to the first one while both are
    // asked for their settings afterwards.
    const auto drive = Drive::make("Work", "drive-1", "/tmp/Orvane/Work", "", "ann", "acme.example.com", "acme.example.com", "device-1", "", 7);
    const auto other = Drive::make("Home", "drive-2", "/tmp/Orvane/Home", "", "bob", "home.example.com", "home.example.com", "device-2", "", 8);
    // The default scenario alone could be matched by fixed answers in the mock. The fixture, with
    // its other values, shows that the answers are read from the scenario.
    const std::shared_ptr<const Scenario> scenarios[] = {Scenario::defaultScenario(),
                                                               scenarioWith({{"preferencesScenario", fixturePreferences()}})};
    for (const auto& scenario : scenarios) {
        const auto& expected = *scenario->preferencesScenario();
        PreferencesUpdaterMock mock(*scenario);
        int refreshes = 0;
        auto token = mock.addRefreshObserver([&refreshes] { ++refreshes; });
        // A registered observer gets a token other than 0; the same token is handed back to
        // removeRefreshObserver once the cases are done.
        EXPECT_NE(token, 0u);
        struct Case {
            const char* name;
            std::function<void()> change;
        };
        // The changes capture the one mock by reference and run in this order without a reset, so
        // anything an earlier change left behind would also show in the cases after it.
        const Case cases[] = {
            {"as made", [] {}},
            {"another proxy, announced",
             [&] {
                 // The proxy switch is the negation of the scenario's, so the update differs from
                 // the expected settings in both scenarios: on becomes off for the fixture, off
                 // becomes on for the default.
                 mock.updateProxySettings(OVProxySettings(!expected.proxySettings.proxyEnabled(), "other.example.com", "3128", false, "", ""));
                 mock.updatePreferences();
             }},
            {"other limits", [&] { mock.updateBandwidthThrottling(OVBandwidthThrottling(25, 50)); }},
            {"other co-editing settings of a drive",
             [&] {
                 // Settings go in encoded and come out encoded as well, which is why the check
                 // below decodes the mock's answer before comparing it.
                 mock.updateCollaborationSettings(
                     CollaborationSettings::makeForTesting(true, CollaborationOption::never, CollaborationOption::never, CollaborationOption::never)
                         .encode(),
                     *drive);
             }},
            {"another language", [&] { mock.setLanguage(german()); }},
            {"a language by its locale", [&] { mock.setLanguageWithLocale("pl_PL"); }},
            {"no language", [&] { mock.removeLanguage(); }},
        };
        for (const auto& c : cases) {
            // The scenarios are told apart by pointer, which works because defaultScenario hands
            // out the same object on each call. It affects the trace text and nothing else.
            SCOPED_TRACE(std::string(c.name) + (scenario == Scenario::defaultScenario() ? ", default scenario" : ", fixture"));
            c.change();
            EXPECT_EQ(mock.proxySettings(), expected.proxySettings);
            EXPECT_EQ(mock.bandwidthThrottling(), expected.bandwidthThrottling);
            for (const auto& asked : {drive, other})
                EXPECT_EQ(CollaborationSettings::decode(mock.collaborationSettingsForDrive(*asked)).value(), expected.collaborationSettings);
            EXPECT_TRUE(mock.isDoubleClickCollaborationEnabled());
            // The fixture has no language entry, so English is expected for both scenarios. It
            // also has to hold after removeLanguage, where isLanguageSet still answers true.
            EXPECT_EQ(mock.currentLanguage().code, "en");
            EXPECT_EQ(mock.currentLanguage().locale, "en_US");
            EXPECT_TRUE(mock.isLanguageSet());
        }
        // Counted over all the cases of this scenario, including the one that calls
        // updatePreferences, and before the observer is removed.
        EXPECT_EQ(refreshes, 0) << "the notifier never fires";
        mock.removeRefreshObserver(token);
    }
    // The default scenario's answers: the proxy off and empty, no limit, co-editing on with ask, always
    // and never for the three applications.
    PreferencesUpdaterMock byDefault(*Scenario::defaultScenario());
    EXPECT_EQ(byDefault.proxySettings(), OVProxySettings(false, "", "", false, "", ""));
    EXPECT_EQ(byDefault.bandwidthThrottling(), OVBandwidthThrottling(0, 0));
    EXPECT_EQ(CollaborationSettings::decode(byDefault.collaborationSettingsForDrive(*drive)).value(),
              CollaborationSettings::makeForTesting(true, CollaborationOption::ask, CollaborationOption::always, CollaborationOption::never));
}

TEST(PreferencesUpdaterMock, ThePreferencesPageStartsFromTheScenarioAndASavedChangeIsDropped)
{
    auto scenario = scenarioWith({{"preferencesScenario", fixturePreferences()}});
    auto mock = std::make_shared<PreferencesUpdaterMock>(*scenario);
    auto alerts = std::make_shared<RecordingAlerts>();
    auto dialogs = std::make_shared<AnsweringDialogs>();
    // The same mock fills the first two of the model's services, so the page works against a
    // single object that drops what it is given.
    auto model = PreferencesViewModel::create({mock, mock, alerts, dialogs, {}, nullptr});
    EXPECT_EQ(model->proxySettings(), scenario->preferencesScenario()->proxySettings);
    EXPECT_EQ(model->maxUploadSpeed, 100);
    EXPECT_EQ(model->maxDownloadSpeed, 200);
    EXPECT_EQ(model->language.code, "en");
    EXPECT_FALSE(model->hasChanges());

    // Both edits differ from the fixture, which has the proxy on and an upload limit of 100.
    model->proxyEnabled = false;
    model->maxUploadSpeed = 300;
    ASSERT_TRUE(model->hasChanges());
    EXPECT_FALSE(model->save().has_value()) << "the page saves without an error";
    EXPECT_TRUE(model->hasChanges()) << "what was saved is not what the mock answers";
    // Reloading takes the mock's answers again and discards the edits: the upload limit goes from
    // 300 back to 100 and the proxy is on again.
    model->reload();
    EXPECT_FALSE(model->hasChanges());
    EXPECT_TRUE(model->proxyEnabled);
    EXPECT_EQ(model->maxUploadSpeed, 100);
}

TEST(LogLevelUpdaterMock, ShowsTheHelpScenariosDebugLoggingKeepsItAndPreparesLogsAtOnce)
{
    // Both values are tried because the update below asks for the opposite one: a mock with a
    // fixed answer would pass one round and fail the other.
    for (bool logsEnabled : {false, true}) {
        SCOPED_TRACE(logsEnabled ? "logs enabled" : "logs disabled");
        auto scenario = scenarioWith({{"helpScenario", {{"logsEnabled", logsEnabled}, {"shouldContactSupportFail", true}}}});
        LogLevelUpdaterMock mock(*scenario);
        int refreshes = 0;
        mock.addRefreshObserver([&refreshes] { ++refreshes; });
        EXPECT_EQ(mock.isDebugLogLevelEnabled(), logsEnabled);
        mock.updateDebugLogLevel(!logsEnabled);
        EXPECT_EQ(mock.isDebugLogLevelEnabled(), logsEnabled);
        // The completion runs before prepareLogs returns, with success, whatever the help scenario says
        // about sending.
        std::vector<std::pair<bool, bool>> outcomes;  // success, error
        // Each call of the completion adds a pair, so comparing with a list of one pair also shows
        // that it ran exactly once.
        mock.prepareLogs([&outcomes](bool success, std::optional<Error> error) { outcomes.emplace_back(success, error.has_value()); });
        EXPECT_EQ(outcomes, (std::vector<std::pair<bool, bool>>{{true, false}}));
        EXPECT_EQ(refreshes, 0);
    }
}
