/*
 * Checks how OVLaunchContext combines its build type, environment, user defaults, launch arguments
 * and property-list files into typed settings. The fixture injects all of these sources and keeps
 * the files under one temporary folder, so contexts made in the same test share them and a later
 * one sees what an earlier one wrote. The tests write a preferences file, build a context and
 * compare its answers, and several read the file again to see whether the context changed it.
 * Global settings live in one file in the working directory, and each drive has its own file under
 * the Private folder.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/support/TemporaryFolder.h"

namespace {
constexpr int kStaging = 0, kRelease = 1, kQA = 2;

class LaunchContextTest : public ::testing::Test {
protected:
    // Builds a new context on each call but always on the same folder and defaults suite, which
    // lets a test change a file or a default and then ask a fresh context.
    std::shared_ptr<OVLaunchContext> context(int buildType, std::map<std::string, std::string> environment = {},
                                             std::vector<std::string> arguments = {})
    {
        OVLaunchContext::Sources sources;
        sources.buildType = buildType;
        // Captures the map by value, because the function is kept in the sources and is called
        // after this method has returned. An unset variable gives nullopt, which differs from one
        // set to an empty text.
        sources.environment = [environment](const std::string& key) -> std::optional<std::string> {
            auto found = environment.find(key);
            return found != environment.end() ? std::optional(found->second) : std::nullopt;
        };
        sources.userDefaults = *UserDefaults::create("com.orvane.test", m_folder.path() / "defaults");
        sources.arguments = std::move(arguments);
        sources.workingDirectory = m_folder.path() / "OrvaneConnect";
        return std::make_shared<OVLaunchContext>(std::move(sources));
    }
    std::filesystem::path globalFile() { return m_folder.path() / "OrvaneConnect" / "externalPreferences.plist"; }
    void writeGlobal(const nlohmann::json& values)
    {
        // A test may write the file before any context exists, so the working directory has to be
        // made here first.
        std::filesystem::create_directories(globalFile().parent_path());
        ASSERT_TRUE(PropertyList::writeFile(globalFile(), values, PropertyList::Format::binary));
    }
    // An absent or unreadable file gives a null JSON value, so a comparison simply fails instead
    // of the test ending on an exception.
    nlohmann::json readGlobal() { return PropertyList::readFile(globalFile()).value_or(nlohmann::json()); }

    TemporaryFolder m_folder;
};
}  // namespace

TEST_F(LaunchContextTest, FreshWorkingDirectoryGetsTheDefaultFileAndDefaults)
{
    auto launch = context(kStaging);
    EXPECT_FALSE(std::filesystem::exists(globalFile()));  // Staging touches no file at construction
    // This first question loads the global file. As there is none, a default file is written, and
    // the next line shows that it holds this one value; the other defaults below are not stored in
    // it.
    EXPECT_EQ(launch->alertsDisplayDuration(), 2.0);
    EXPECT_EQ(readGlobal(), (nlohmann::json{{"alertsDisplayDuration", 2.0}}));
    EXPECT_EQ(launch->cloudConfigurationPollingInterval(), 900);
    EXPECT_EQ(launch->connectionCheckFailures(), 10);
    EXPECT_EQ(launch->checkUpdateInterval(), 86400);
    EXPECT_EQ(launch->networkInstabilityPeriod(), 3600);
    EXPECT_FALSE(launch->enableCURLlogs());
    EXPECT_TRUE(launch->isCertificateValidationRequired());

    // Deleting the file: a new default file is written, the loaded values stay.
    writeGlobal({{"alertsDisplayDuration", 2.0}});
    std::filesystem::remove(globalFile());
    EXPECT_EQ(launch->cloudConfigurationPollingInterval(), 900);
    EXPECT_TRUE(std::filesystem::exists(globalFile()));
}

TEST_F(LaunchContextTest, TypedGlobalValuesConvertOrTakeTheirDefaults)
{
    // One value for each conversion rule: fractions, a number given as text, numbers used as flags
    // and real flags. Each is read on its own, so one that is refused does not affect the others.
    writeGlobal({{"checkUpdateInterval", 6.5}, {"connectionCheckFailures", 2.5}, {"connectionCheckInterval", 5},
                 {"CloudConfigurationPollingInterval", "60"}, {"sameSubnetForHybridConnectionRequired", 1},
                 {"enableCURLLogs", true}, {"showVortiqSyncedIcons", 2}, {"certificateValidationRequired", false}});
    auto launch = context(kStaging);
    // The file gives hours and the getter seconds: 6.5 * 3600 = 23400.
    EXPECT_EQ(launch->checkUpdateInterval(), 23400);
    // 2.5 is not a whole number, so the default of 10 is taken instead of a rounded count.
    EXPECT_EQ(launch->connectionCheckFailures(), 10);
    EXPECT_EQ(launch->connectionCheckInterval(), 5.0);
    EXPECT_EQ(launch->cloudConfigurationPollingInterval(), 900);  // a text never converts
    // The number 1 is accepted as a flag, unlike the 2 below.
    EXPECT_TRUE(launch->isSameSubnetForHybridConnectionRequired());
    EXPECT_TRUE(launch->enableCURLlogs());
    EXPECT_FALSE(launch->showVortiqSyncedIcons());  // 2 is not a flag
    // A user-editable file never switches certificate checks off, in any build.
    EXPECT_TRUE(launch->isCertificateValidationRequired());

    // The accepted range is 1 to 24 hours with both ends included: 1 gives 3600 and 24 gives
    // 86400. 0.5 and 25 fall outside it and take the default, which is also 86400, instead of
    // being moved to the nearest end.
    for (auto [hours, seconds] : std::vector<std::pair<double, double>>{{0.5, 86400}, {25, 86400}, {1, 3600}, {24, 86400}}) {
        TemporaryFolder other;
        OVLaunchContext::Sources sources;
        sources.workingDirectory = other.path();
        sources.buildType = kStaging;
        std::filesystem::create_directories(other.path());
        // Written as XML, while writeGlobal writes the binary form; the context has to read both.
        ASSERT_TRUE(PropertyList::writeFile(other.path() / "externalPreferences.plist", {{"checkUpdateInterval", hours}},
                                            PropertyList::Format::xml));
        EXPECT_EQ(OVLaunchContext(sources).checkUpdateInterval(), seconds) << hours;
    }
}

TEST_F(LaunchContextTest, ReleaseBuildFixesDiagnosticsAndRemovesTheDemoFlag)
{
    writeGlobal({{"enableCURLLogs", true}, {"showVortiqSyncedIcons", true}, {"alertsDisplayDuration", 4}});
    auto launch = context(kRelease);
    // Building a release context is enough to take showVortiqSyncedIcons out of the file. The
    // other keys must survive that rewrite unchanged.
    EXPECT_EQ(readGlobal(), (nlohmann::json{{"enableCURLLogs", true}, {"alertsDisplayDuration", 4}}));
    // The file still says true at this point; a release build answers false whatever is stored.
    EXPECT_FALSE(launch->enableCURLlogs());
    EXPECT_FALSE(launch->showVortiqSyncedIcons());
    EXPECT_FALSE(launch->areUINotificationsEnabled());
    launch->setEnableCURLlogs(false);
    // The setter still writes to the file in a release build, although the getter there does not
    // follow the stored value.
    EXPECT_EQ(readGlobal()["enableCURLLogs"], false);
    EXPECT_TRUE(context(kQA)->areUINotificationsEnabled());
}

TEST_F(LaunchContextTest, UnreadableAdministratorFileIsLeftAsItIs)
{
    std::filesystem::create_directories(globalFile().parent_path());
    { std::ofstream(globalFile()) << "<plist><dict><key>alertsDisplayDuration</key><real>3"; }  // torn
    auto launch = context(kRelease);  // would rewrite the file to remove the demo flag
    // A second chance to rewrite the file. The comparison at the end shows that neither the
    // constructor nor this setter replaced text it could not parse.
    launch->setEnableCURLlogs(true);
    EXPECT_EQ(launch->alertsDisplayDuration(), 2.0);
    std::ifstream in(globalFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<plist><dict><key>alertsDisplayDuration</key><real>3");
}

TEST_F(LaunchContextTest, EnvironmentDefaultsAndLaunchArguments)
{
    EXPECT_TRUE(context(kStaging, {{"ui_tests", "enabled"}})->testModeEnabled());
    // The value is compared exactly, so a capital letter leaves test mode off.
    EXPECT_FALSE(context(kStaging, {{"ui_tests", "Enabled"}})->testModeEnabled());
    EXPECT_FALSE(context(kStaging)->areUINotificationsEnabled());
    EXPECT_TRUE(context(kStaging, {}, {"OrvaneDriveFS", "-driveId", "D", "-notificationsEnabled", "1"})->areUINotificationsEnabled());
    EXPECT_FALSE(context(kStaging, {}, {"OrvaneDriveFS", "-notificationsEnabled", "0"})->areUINotificationsEnabled());
    // Opens the same suite name in the same folder as context() does, so the value stored here
    // reaches the contexts built after it.
    auto defaults = *UserDefaults::create("com.orvane.test", m_folder.path() / "defaults");
    ASSERT_TRUE(defaults->setObject("silent", true));
    EXPECT_TRUE(context(kRelease)->isSilent());
    EXPECT_TRUE(context(kRelease, {}, {"app", "-silent", "YES"})->isSilent());
}

TEST_F(LaunchContextTest, PerDriveSettings)
{
    struct Case {
        nlohmann::json value;
        // Locking is on unless the value clearly says no: "0", 0 and false switch it off, while
        // the text "false" and the number 5 leave it on. The null entry writes no file at all and
        // so tests the default.
        bool locking;
    } cases[] = {{"0", false}, {0, false}, {false, false}, {"false", true}, {5, true}, {true, true}, {nullptr, true}};
    int index = 0;
    for (const auto& entry : cases) {
        std::string key = "drive" + std::to_string(index++);
        auto launch = context(kStaging);
        auto folder = m_folder.path() / "OrvaneConnect" / "Private" / key;
        std::filesystem::create_directories(folder);
        if (!entry.value.is_null()) {
            ASSERT_TRUE(PropertyList::writeFile(folder / "externalPreferences.plist",
                                                {{"globalLockingOnSyncFolders", entry.value},
                                                 {"externalProcessesRestrictedToOpen", {"Preview", "mdworker"}}},
                                                PropertyList::Format::xml));
        }
        EXPECT_EQ(launch->isGlobalLockingOnSyncFoldersWithDriveKey(key), entry.locking) << entry.value.dump();
    }
    // The folder of "drive0" still holds the file from the first round of the loop, which a new
    // context reads afresh.
    auto launch = context(kStaging);
    EXPECT_EQ(launch->getExternalProcessesRestrictedToOpenWithDriveKey("drive0"), (std::vector<std::string>{"Preview", "mdworker"}));
    // A drive whose folder does not exist: created, defaults; a file made afterwards is not seen.
    EXPECT_TRUE(launch->isGlobalLockingOnSyncFoldersWithDriveKey("fresh"));
    auto fresh = m_folder.path() / "OrvaneConnect" / "Private" / "fresh";
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    // The settings of this drive were loaded by the first question above and are kept by the
    // context, so the false written now does not change its answer.
    ASSERT_TRUE(PropertyList::writeFile(fresh / "externalPreferences.plist", {{"globalLockingOnSyncFolders", false}},
                                        PropertyList::Format::xml));
    EXPECT_TRUE(launch->isGlobalLockingOnSyncFoldersWithDriveKey("fresh"));
    // A key that is not one path component never leaves the private folder.
    EXPECT_EQ(launch->drivePreferencesForKey("../../x"), nlohmann::json::object());
}
