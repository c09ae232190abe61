// The application's adapters behind the command-line service: the preferences through the real
// preferences updater and launch context (what is stored, written to the external preferences file and
// announced, and the refusal of settings nothing could apply), and the drive configuration's resolution
// and cloud check of a typed start path.
#include <gtest/gtest.h>

#include <mutex>

#include "App/CommandLine/CommandLineDriveConfigurationAdapter.h"
#include "App/CommandLine/CommandLinePreferencesAdapter.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"

namespace {

// Stands in for the channel that announces preference changes. It keeps each name with its
// parameters in order of arrival and reports success, so a test can check an announcement by its
// index.
class Publisher : public OVGeneralNotificationPublisher {
public:
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        std::lock_guard lock(mutex);
        published.emplace_back(name, params);
        return true;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> published;
};

// Keeps the whole sequence of switches rather than the last state, so a repeated or missing switch
// shows as a wrong length.
class LoginItem : public OVLaunchHelperSwitching {
public:
    bool setLauncherHelperEnabled(bool enabled) override
    {
        switched.push_back(enabled);
        return true;
    }
    std::vector<bool> switched;
};

class OfficeDocuments : public OVOfficeDocumentsHandler {
public:
    void registerApplications() override { calls.push_back("register"); }
    void unregisterApplications() override { calls.push_back("unregister"); }
    std::vector<std::string> calls;
};

class CommandLinePreferencesAdapterTest : public ::testing::Test {
protected:
    // The environment lookup answers nothing for every name, so variables set on the machine
    // running the tests cannot change the outcome. The working directory lies inside the fixture's
    // temporary folder, where globalFile() looks for the external preferences.
    std::shared_ptr<OVLaunchContext> launchContext(int buildType)
    {
        OVLaunchContext::Sources sources;
        sources.buildType = buildType;
        sources.environment = [](const std::string&) { return std::optional<std::string>(); };
        sources.workingDirectory = folder.path() / "OrvaneConnect";
        return std::make_shared<OVLaunchContext>(std::move(sources));
    }
    // Each call builds a new updater over the fixture's one set of preferences and one publisher,
    // so what one adapter stores the next one reads. A null loginItem or documents means that
    // nothing can apply that setting.
    std::shared_ptr<CommandLinePreferencesAdapter> adapter(std::shared_ptr<OVLaunchHelperSwitching> loginItem,
                                                           std::shared_ptr<OVOfficeDocumentsHandler> documents,
                                                           int buildType = 0)
    {
        auto updater = std::make_shared<OVPreferencesUpdater>(publisher, nullptr, preferences, loginItem);
        return std::make_shared<CommandLinePreferencesAdapter>(updater, launchContext(buildType), loginItem, documents);
    }
    // An unreadable file gives a null JSON value, on which value() throws, so a file that was not
    // written fails the test instead of passing as a default.
    nlohmann::json globalFile()
    {
        return PropertyList::readFile(folder.path() / "OrvaneConnect" / "externalPreferences.plist").value_or(nlohmann::json());
    }

    TemporaryFolder folder;
    std::shared_ptr<Publisher> publisher = std::make_shared<Publisher>();
    std::shared_ptr<DKUserPreferences> preferences = std::make_shared<DKUserPreferences>(
        std::make_shared<DKUserPreferencesInMemoryStorage>(nlohmann::json::object()), nullptr);
};

}  // namespace

TEST_F(CommandLinePreferencesAdapterTest, SettingsNothingCanApplyAreRefusedAndNotStored)
{
    auto bare = adapter(nullptr, nullptr);
    auto autoLaunch = bare->updateAutoLaunch(false);
    ASSERT_FALSE(autoLaunch);
    EXPECT_EQ(autoLaunch.error().message, "Launch at login is not available");
    // The storage starts as an empty object and the setting reads as on, so still reading true
    // after the refused false shows that nothing was stored.
    EXPECT_TRUE(bare->isAutoLaunchEnabled());
    auto doubleClick = bare->updateDoubleClickCollaboration(false);
    ASSERT_FALSE(doubleClick);
    EXPECT_EQ(doubleClick.error().message, "Double-click collaboration is not available");
    EXPECT_TRUE(bare->isDoubleClickCollaborationEnabled());

    auto loginItem = std::make_shared<LoginItem>();
    auto documents = std::make_shared<OfficeDocuments>();
    auto wired = adapter(loginItem, documents);
    EXPECT_TRUE(wired->updateAutoLaunch(false));
    EXPECT_TRUE(wired->updateDoubleClickCollaboration(false));
    EXPECT_TRUE(wired->updateDoubleClickCollaboration(false));  // unchanged: the documents stay as they are
    EXPECT_FALSE(wired->isAutoLaunchEnabled());
    EXPECT_FALSE(wired->isDoubleClickCollaborationEnabled());
    // The braces pick the initializer list: this is a vector of one element, false, and not an
    // empty one.
    EXPECT_EQ(loginItem->switched, std::vector<bool>{false});
    // One entry for two updates: the second false changes nothing, so it must not unregister
    // again.
    EXPECT_EQ(documents->calls, std::vector<std::string>{"unregister"});
}

TEST_F(CommandLinePreferencesAdapterTest, ProxyIsAnnouncedWithoutItsPasswordAndFlagsGoToTheExternalPreferences)
{
    auto preferencesAdapter = adapter(nullptr, nullptr);
    // The password is a distinctive text so that the search through the announcements below cannot
    // match anything else.
    preferencesAdapter->updateProxySettings(OVProxySettings(true, "proxy.lan", "3128", true, "ann", "clear-secret"));
    preferencesAdapter->updatePreferences();
    preferencesAdapter->updateDebugLogLevel(true);
    EXPECT_EQ(preferencesAdapter->proxySettings().password(), "clear-secret");
    EXPECT_TRUE(preferencesAdapter->isDebugLogLevelEnabled());
    // Stops the test here if too little was announced, since an element is read by index further
    // down.
    ASSERT_GE(publisher->published.size(), 3u);
    for (const auto& [name, params] : publisher->published)
        EXPECT_EQ(params.dump().find("clear-secret"), std::string::npos) << name;
    // The index ties the test to the order of the calls above: an announcement added ahead of this
    // one shifts it and fails the comparison.
    EXPECT_EQ(publisher->published[1], (std::pair<std::string, nlohmann::json>{"loglevel_changed", {{"level", 500}}}));

    preferencesAdapter->setShowVortiqSyncedIcons(true);
    preferencesAdapter->setEnableCURLlogs(true);
    EXPECT_TRUE(preferencesAdapter->showVortiqSyncedIcons());
    EXPECT_TRUE(preferencesAdapter->enableCURLlogs());
    auto global = globalFile();
    EXPECT_EQ(global.value("showVortiqSyncedIcons", false), true) << global;
    // A release build keeps the file's value for the cURL logs but reads both flags as off.
    auto release = adapter(nullptr, nullptr, 1);
    // This adapter shares the preferences and the folder in which both flags were just set, so
    // only the build type, 1 instead of 0, accounts for the false.
    EXPECT_FALSE(release->showVortiqSyncedIcons());
    EXPECT_FALSE(release->enableCURLlogs());
}

namespace {

// Answers a folder for "jo/Projects" only, as the cloud spells it (with a trailing slash).
class CloudFolders : public DKCloudPathValidator {
public:
    CloudFolders() : DKCloudPathValidator(nullptr) {}
    // Completes before it returns, on the caller's thread, so the test reads the asked paths
    // without a lock. An unknown path gets neither a folder nor an error, which means "not there"
    // and not "could not ask".
    void validateCloudPath(const std::string& path, const Drive&, Completion completion) const override
    {
        asked.push_back(path);
        completion(path == "jo/Projects" ? std::optional<std::string>("jo/Projects/") : std::nullopt, std::nullopt);
    }
    mutable std::vector<std::string> asked;
};

}  // namespace

TEST(CommandLineDriveConfigurationAdapter, ResolvesTheUserNameAndAsksTheCloud)
{
    auto drive = Drive::make("Work", "UUID-1", "/mnt/Work", "", "jo", "acme.test", "acme.test", "device", "", 7);
    // The placeholder matches in any letter case and becomes the drive's "jo". One trailing slash
    // is dropped, and only one: "/Docs//" gives "/Docs/". A lone "/" stays, and no leading slash
    // is added.
    const std::pair<const char*, const char*> cases[] = {
        {"::ORVANE_USERNAME::/Docs", "jo/Docs"},   {"/a/::orvane_username::/", "/a/jo"}, {"/", "/"},
        {"/Docs//", "/Docs/"},                    {"", ""},                                {"::Orvane_UserName::", "jo"},
    };
    for (const auto& [typed, resolved] : cases)
        EXPECT_EQ(CommandLineDriveConfigurationAdapter::resolveCloudPath(typed, *drive), resolved) << typed;

    auto configurer = DKDriveConfigurer::create({});
    auto cloud = std::make_shared<CloudFolders>();
    CommandLineDriveConfigurationAdapter checked(configurer, nullptr, cloud);
    auto found = checked.cloudDirectoryPath(*drive, "::ORVANE_USERNAME::/Projects/");
    ASSERT_TRUE(found);
    // The typed path is resolved to "jo/Projects" before the cloud is asked. The cloud answers
    // "jo/Projects/", and the adapter hands back the path without that slash.
    EXPECT_EQ(*found, std::optional<std::string>("jo/Projects"));
    auto missing = checked.cloudDirectoryPath(*drive, "/Nothing");
    // The result has two levels: the outer one tells whether the check could be made, the inner
    // one whether the folder exists. A missing folder is therefore a success holding nothing.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    EXPECT_EQ(cloud->asked, (std::vector<std::string>{"jo/Projects", "/Nothing"}));

    CommandLineDriveConfigurationAdapter unchecked(configurer, nullptr, nullptr);
    auto refused = unchecked.cloudDirectoryPath(*drive, "/Projects");
    // Without a validator the outer level fails, so a caller can tell "cannot be checked" from
    // "does not exist".
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Cloud start path cannot be checked");
}
