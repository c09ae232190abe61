/*
 * Runs OVPreferencesUpdater on real DKUserPreferences held in memory and checks what it tells the
 * rest of the program. One recorder plays the notification publisher, the settings sink and the
 * documents handler, and the refresh observer writes to it too, so calls made through separate
 * interfaces land in a single ordered list. A log backend collects what is logged meanwhile, and
 * teardown searches it for the proxy password.
 */
#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "tests/support/RecordingLogBackend.h"

namespace {
// The result carries only the length of the text, so a test can tell that a value went through the
// cipher: "hunter2" has seven characters and becomes "sealed(7)".
class SealingCipher : public OVDataCipher {
public:
    std::optional<std::string> encryptString(const std::string& text, const std::string&) const override { return "sealed(" + std::to_string(text.size()) + ")"; }
    std::optional<std::string> decryptString(const std::string&, const std::string&) const override { return std::nullopt; }
};

// Only publishNotification adds to both lists, so their indices differ: "preferences_changed" is
// the fourth event but the second published entry.
class Recorder : public OVGeneralNotificationPublisher, public OVSyncEngineSettingsSink, public OVOfficeDocumentsHandler {
public:
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        events.push_back(name);
        published.push_back(params);
        return true;
    }
    void updateSettingsWithParameters(const nlohmann::json&) override { events.push_back("update_settings"); }
    void prepareLogs(std::function<void(bool, std::optional<Error>)> completion) override { completion(true, std::nullopt); }
    void registerApplications() override { events.push_back("register"); }
    void unregisterApplications() override { events.push_back("unregister"); }
    std::vector<std::string> events;
    std::vector<nlohmann::json> published;
};

class PreferencesUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level is shared by the whole process, so it is kept here and put back in TearDown
        // for the tests that follow.
        m_level = DKLogger::globalLogLevel();
        DKLogger::setGlobalLogLevel(DKLoggerLevelVerbose);
        DKLogger::sharedInstance()->addBackend(m_log);
        m_updater.addRefreshObserver([this] { m_recorder->events.push_back("refresh"); });
    }
    void TearDown() override
    {
        // Flushed before the search, so that records still on their way to the backend are
        // searched too.
        DKLogger::sharedInstance()->flush();
        EXPECT_EQ(m_log->text().find("hunter2"), std::string::npos);
        DKLogger::setGlobalLogLevel(m_level);
        Logging::updateLevel(m_level);
    }

    std::shared_ptr<Recorder> m_recorder = std::make_shared<Recorder>();
    std::shared_ptr<DKUserPreferences> m_preferences = std::make_shared<DKUserPreferences>(
        std::make_shared<DKUserPreferencesInMemoryStorage>(DKUserPreferences::defaultPreferences()), std::make_shared<SealingCipher>(), "k");
    // Members are initialised in declaration order, so the recorder and the preferences must stay
    // above the updater that is built from them.
    OVPreferencesUpdater m_updater{m_recorder, m_recorder, m_preferences, nullptr};
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    int m_level = 0;
};
}  // namespace

TEST_F(PreferencesUpdaterTest, DebugLoggingAnnouncesTheLevelThenThePreferencesWithThePasswordSealed)
{
    // Stored first so that the preferences published by the next call have a password to seal.
    m_updater.updateProxySettings(OVProxySettings(true, "h", "80", true, "u", "hunter2"));
    m_updater.updateDebugLogLevel(true);
    EXPECT_EQ(m_recorder->events, (std::vector<std::string>{"loglevel_changed", "refresh", "update_settings", "preferences_changed"}));
    EXPECT_EQ(m_recorder->published[0], (nlohmann::json{{"level", 500}}));
    const auto& preferences = m_recorder->published[1];
    EXPECT_EQ(preferences.size(), 14u);
    EXPECT_EQ(preferences["debuglogging"], true);
    EXPECT_EQ(preferences["ppassword"], "sealed(7)");
    EXPECT_EQ(DKLogger::globalLogLevel(), 500);
    m_recorder->events.clear();
    m_updater.updateDebugLogLevel(false);
    // Only events was cleared: published still holds the two entries of the first call, so this
    // announcement is at index 2.
    EXPECT_EQ(m_recorder->published[2], (nlohmann::json{{"level", 400}}));
}

TEST_F(PreferencesUpdaterTest, UnchangedDoubleClickDoesNothingAndUnsetLimitsAreLoggedEmpty)
{
    // The default preferences already have this switched on, so only the change to false reaches
    // the handler.
    m_updater.updateDoubleClickCollaboration(true, m_recorder.get());
    EXPECT_TRUE(m_recorder->events.empty());
    m_updater.updateDoubleClickCollaboration(false, m_recorder.get());
    EXPECT_EQ(m_recorder->events, std::vector<std::string>{"unregister"});

    // Limits of -1 are logged as empty text and read back equal to 0.
    m_updater.updateBandwidthThrottling(OVBandwidthThrottling(-1, -1));
    DKLogger::sharedInstance()->flush();
    // Without this flag the test would pass when no record has the message, since the loop would
    // then check nothing.
    bool found = false;
    for (const auto& record : m_log->records())
        if (record.message == "[PREFS] Bandwidth throttling applied") {
            found = true;
            EXPECT_EQ(record.params, (nlohmann::json{{"max_upload_KBps", ""}, {"max_download_KBps", ""}}));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(m_updater.bandwidthThrottling(), OVBandwidthThrottling(0, 0));
}
