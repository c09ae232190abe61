// The application's own windows, reached as a user reaches them, in OrvaneConnect under Xvfb with a drive
// saved in its drive database: the main window's settings tab holds the settings window over the real
// services (the Drives page lists the saved drive; no offline-folders page without a cloud configuration
// allowing it; the Preferences page opens from its tab bar), and the home tab's search step opens no
// search window of its own (the results are the tab's; without a mounted drive it stays idle). The test mode's screenshot walk
// writes the windows' images and, for these steps, the texts the windows show (window-texts.txt).
#include <gtest/gtest.h>

#include <sstream>

#include <QImage>

#include <atomic>
#include <functional>
#include <mutex>

#include "App/AppDelegate.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "tests/support/WaitFor.h"
#include "Components/Authentication/Keychain/KeychainBackend.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Services/DrivesService/DKDriveSettingsDB.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"

using namespace orvane_test;

namespace {

constexpr const char* kDriveName = "Quarterly Work";

// The drive store as the application finds it: one drive with its token sealed by this installation's
// cipher.
bool seedDrive(OrvaneConnectWorld& world)
{
    auto privateFolder = world.supportFolder() / "Private";
    std::filesystem::create_directories(privateFolder / "Storage");
    auto keychain = KeychainBackend::makeDefault(privateFolder / "Keychain");
    auto cipher = std::make_shared<OVSimpleDataCipher>(keychain, privateFolder);
    DKDriveSettingsDB database(privateFolder / "Storage", "Drives.db", cipher, AppDelegate::kDataCipherKeyText);
    if (!database.openDatabase())
        return false;
    auto mountPoint = world.homeFolder() / "Orvane" / "Work";
    auto drive = Drive::make(kDriveName, "UUID-WIRING-1", mountPoint.string(), "", "jo", "acme.orvane.test", "acme.orvane.test",
                             "device-1", "", 7);
    Token token{"UUID-WIRING-1", "access-wiring-1", "acme.orvane.test", "refresh-wiring-1", 7, "wg"};
    return database.saveDrive(*drive).has_value() && database.saveToken(token).has_value();
}

struct Walk {
    std::filesystem::path folder;
    std::string texts;
    std::string output;
};

// Runs the application's walk with the harness steps named; the walk ends the application.
// `whileRunning` (may be empty) runs once the application started, before the walk's end is awaited.
Walk runWalk(const std::string& name, const std::string& steps, const std::function<void(OrvaneConnectWorld&)>& whileRunning = {})
{
    Walk walk;
    walk.folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / name;
    std::filesystem::remove_all(walk.folder);
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    EXPECT_TRUE(seedDrive(world));
    world.addDisplay();
    // Windows drawn without OpenGL: Mesa's GLX keeps allocations that the leak check cannot tell from ours.
    world.setEnvironment("QT_XCB_GL_INTEGRATION", "none");
    world.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + FAKE_DRIVE_DAEMON_PATH);
    world.addEnvironment("ORVANE_FAKE_DAEMON_MODE=normal");
    world.addEnvironment("ORVANE_FAKE_DAEMON_DIR=" + world.daemonFolder().string());
    world.addEnvironment("ui_tests=enabled");
    world.addEnvironment("scenario=" + readAll(std::filesystem::path(ORVANE_UI_SCENARIOS_DIR) / "app-windows.json"));
    world.addEnvironment("ORVANE_UI_SCREENSHOTS=" + walk.folder.string());
    world.addEnvironment("ORVANE_UI_WINDOWS=" + steps);
    EXPECT_TRUE(world.startApplication());
    if (whileRunning)
        whileRunning(world);
    auto status = world.application.waitForExit(kProcessTimeout);
    walk.output = world.applicationOutput();
    EXPECT_TRUE(status) << "the walk did not end the application\n" << walk.output;
    if (status) {
        EXPECT_EQ(*status, 0) << walk.output;
    }
    walk.texts = readAll(walk.folder / "window-texts.txt");
    return walk;
}

// One window's part of the texts: its line (not indented) and the indented lines under it.
std::string windowTexts(const std::string& texts, const std::string& identifier)
{
    std::istringstream stream(texts);
    std::string part;
    bool inside = false;
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.front() != ' ')
            inside = line.starts_with(identifier + ":");
        if (inside)
            part += line + "\n";
    }
    return part;
}

bool imageWritten(const Walk& walk, const std::string& name)
{
    QImage image(QString::fromStdString((walk.folder / (name + ".png")).string()));
    return !image.isNull() && image.width() > 100 && image.height() > 100;
}

class AppWindows : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run (ctest -L ui does)";
    }
};

}  // namespace

TEST_F(AppWindows, SettingsTabHoldsTheDrivesPageListingTheSavedDriveAndThePreferencesPage)
{
    auto drives = runWalk("app-settings-tab", "settingsTab");
    ASSERT_TRUE(imageWritten(drives, "MainTabBar-Window")) << drives.output;
    // The settings tab's tab bar is a page of the main window (not the placeholder: it has tabs) and shows
    // the drives page.
    auto mainWindow = windowTexts(drives.texts, "MainTabBar-Window");
    EXPECT_NE(mainWindow.find("PreferencesTabBar-Tab-0"), std::string::npos) << drives.texts;
    // The drives page's row (the status line at the bottom names the drives too).
    const std::string driveRow = std::string("DriveCell-Title: ") + kDriveName;
    EXPECT_NE(mainWindow.find(driveRow), std::string::npos) << "the saved drive is not listed\n" << drives.texts;
    // The home tab is not what shows.
    EXPECT_EQ(mainWindow.find("Home-SearchBar"), std::string::npos) << drives.texts;
    // No cloud configuration lets this drive's users mark folders for offline access: no such page.
    EXPECT_NE(mainWindow.find("PreferencesTabBar-Tab-1: Preferences"), std::string::npos) << drives.texts;
    EXPECT_EQ(mainWindow.find("Offline Folders"), std::string::npos) << drives.texts;

    auto preferences = runWalk("app-settings-tab-preferences", "settingsTabPreferences");
    ASSERT_TRUE(imageWritten(preferences, "MainTabBar-Window")) << preferences.output;
    auto preferencesWindow = windowTexts(preferences.texts, "MainTabBar-Window");
    EXPECT_NE(preferencesWindow.find("PreferencesTabBar-Tab-0"), std::string::npos) << preferences.texts;
    EXPECT_NE(preferencesWindow.find("PreferencesView"), std::string::npos) << "no Preferences page\n" << preferences.texts;
    EXPECT_EQ(preferencesWindow.find(driveRow), std::string::npos) << "the drives page still shows\n" << preferences.texts;
}

// The search step over the services: the results are the home tab's (no window of their own opens);
// with the saved drive not mounted the tab has no search bar and stays on its recent files, as for a user.
TEST_F(AppWindows, TheHomeSearchStepOpensNoSearchWindowOfItsOwnAndWithoutAMountedDriveTheTabStaysIdle)
{
    auto walk = runWalk("app-home-search", "homeSearch");
    ASSERT_TRUE(imageWritten(walk, "MainTabBar-Window")) << walk.output;
    EXPECT_EQ(walk.texts.find("Search-Window:"), std::string::npos) << "a search window\n" << walk.texts;
    auto mainWindow = windowTexts(walk.texts, "MainTabBar-Window");
    ASSERT_FALSE(mainWindow.empty()) << walk.texts;
    EXPECT_EQ(mainWindow.find("Home-SearchBar"), std::string::npos) << "a search bar without a mounted drive\n" << walk.texts;
    EXPECT_NE(mainWindow.find("Recents"), std::string::npos) << walk.texts;
}

// The drive's daemon as the upload service hears it: reports its upload state with one skip and records
// the retries the application asks of it.
class SkipReportingDaemon final : public OrvaneDriveClientDelegate {
public:
    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override
    {
        if (notification->name().value_or("") != "upload_retryUpload")
            return;
        std::lock_guard lock(mutex);
        retried.push_back(notification->params());
    }
    // Connects to the application's server; false when that failed.
    bool connect(OrvaneConnectWorld& world, const std::shared_ptr<SkipReportingDaemon>& self)
    {
        auto ports = world.waitForPorts();
        if (!ports)
            return false;
        client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
            ports->value("api", ""), ports->value("notifications", ""), DKIPCTransportConfiguration::client));
        client->setDelegate(self);
        return client->connect().has_value();
    }
    // One call as the daemon makes it; true when the application answered.
    bool call(const std::string& method, nlohmann::json params)
    {
        auto answered = std::make_shared<std::atomic<int>>(0);  // 1 answered, -1 failed
        client->callMethod(method, std::move(params), [answered](const nlohmann::json&) { *answered = 1; },
                           [answered](const Error&) { *answered = -1; });
        return waitFor([&] { return *answered != 0; }, kProcessTimeout) && *answered == 1;
    }
    // Connects and reports the drive's upload state with the one skip.
    bool report(OrvaneConnectWorld& world, const std::string& path, const std::shared_ptr<SkipReportingDaemon>& self)
    {
        if (!connect(world, self))
            return false;
        auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        return call("upload_didReceiveInitialProgress",
                    {{"driveId", "UUID-WIRING-1"},
                     {"recentlyUploaded", nlohmann::json::array()},
                     {"skippedFiles", {{{"path", path}, {"skip_reason", "fileIsTooLarge"}, {"timestamp", now}}}}});
    }
    std::vector<nlohmann::json> retriedParams()
    {
        std::lock_guard lock(mutex);
        return retried;
    }

    std::shared_ptr<OrvaneDriveClient> client;

private:
    std::mutex mutex;
    std::vector<nlohmann::json> retried;
};

TEST_F(AppWindows, SkippedFilesScreenListsTheDaemonsSkipAndRetryAllHandsItBackToTheDaemon)
{
    const std::string skip = "Reports/Budget 2026.mov";
    auto daemon = std::make_shared<SkipReportingDaemon>();
    auto listed = runWalk("app-skipped-files", "realSkippedFiles",
                          [&](OrvaneConnectWorld& world) { EXPECT_TRUE(daemon->report(world, skip, daemon)); });
    daemon->client.reset();
    ASSERT_TRUE(imageWritten(listed, "MainTabBar-Window")) << listed.output;
    // A row's two lines (name and folder, reason and time) run over two lines of the texts: the texts are
    // read whole (the main window is the one window).
    const auto& mainWindow = listed.texts;
    EXPECT_NE(mainWindow.find("GenericView-Title: Skipped Files"), std::string::npos) << listed.texts;
    // The daemon's skip, with its drive and reason, in the new section.
    EXPECT_NE(mainWindow.find("Budget 2026.mov\nQuarterly Work/Reports"), std::string::npos) << listed.texts << listed.output;
    EXPECT_NE(mainWindow.find("File too large"), std::string::npos) << listed.texts;
    EXPECT_NE(mainWindow.find(": New"), std::string::npos) << listed.texts;

    auto retrying = std::make_shared<SkipReportingDaemon>();
    auto retried = runWalk("app-skipped-files-retry", "realSkippedFiles,realSkippedFilesRetry", [&](OrvaneConnectWorld& world) {
        ASSERT_TRUE(retrying->report(world, skip, retrying));
        EXPECT_TRUE(waitFor([&] { return !retrying->retriedParams().empty(); }, kProcessTimeout)) << world.applicationOutput();
    });
    retrying->client.reset();
    auto params = retrying->retriedParams();
    ASSERT_EQ(params.size(), 1u) << retried.output;
    EXPECT_EQ(params[0], (nlohmann::json{{"driveId", "UUID-WIRING-1"}, {"paths", {skip}}}));
    // "Retry All" took the screen away.
    EXPECT_EQ(retried.texts.find("GenericView-Title"), std::string::npos) << retried.texts;
}

TEST_F(AppWindows, ADaemonsAlertIsShownAsADialog)
{
    auto daemon = std::make_shared<SkipReportingDaemon>();
    // What a drive's daemon sends when a rename is refused because another user holds the file's lock.
    auto walk = runWalk("app-daemon-alert", "daemonAlert", [&](OrvaneConnectWorld& world) {
        ASSERT_TRUE(daemon->connect(world, daemon));
        EXPECT_TRUE(daemon->call("filesystem_alert", {{"DKAlert",
                                                       {{"msgText", "Cannot rename file 'Budget 2026.xlsx'."},
                                                        {"informText", "File is locked by Ann Lee."}}}}));
    });
    daemon->client.reset();
    QImage image(QString::fromStdString((walk.folder / "AlertView.png").string()));
    ASSERT_FALSE(image.isNull()) << walk.texts << walk.output;  // the dialog was on screen
    auto dialog = windowTexts(walk.texts, "AlertView");
    EXPECT_NE(dialog.find("Cannot rename file 'Budget 2026.xlsx'."), std::string::npos) << walk.texts;
    EXPECT_NE(dialog.find("File is locked by Ann Lee."), std::string::npos) << walk.texts;
    EXPECT_NE(dialog.find("AlertView-Button-0: OK"), std::string::npos) << walk.texts;
}
