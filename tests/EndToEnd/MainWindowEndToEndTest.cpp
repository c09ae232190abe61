// The main window of the real application on an X display without a tray host (the test's own, so the
// window opens at start), over the fake cloud and the real OrvaneDriveFS with the drive mounted: its
// status line follows an upload through the mount ("1 file syncing (...)" with the turning
// "syncing_ic", then "Sync completed" with "synced_ic") and its home list shows the file in its transfers
// section until the upload ends (the list's logged counts), and its more menu's Exit asks with the quit alert,
// whose Cancel keeps the application running and whose "Disconnect and quit application" ends it with the
// drive unmounted and its daemon gone; its Go offline and Go online switch sync in the sync engine's
// stand-in and reach the usage report the cloud receives; debug logging switched on in its Help page reaches
// the daemon (its uploads log at the debug level) and the engine ("update_settings"), as an upload limit
// saved in its Preferences page reaches the engine; text searched from the home tab asks the cloud
// over the mounted drive. The test works the window as a user does (xdotool); the window's
// images go to build/ui-screenshots/main-window-end-to-end/ (the screenshot walk's "main-window" scenario,
// which may run at the same time, empties build/ui-screenshots/main-window/).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/EndToEnd/support/WindowScreenshots.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kWindowName = "^Orvane Desktop App$";
constexpr const char* kQuitAlertName = "^Orvane$";  // an alert names the application; its message is its text

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
}

// The window's image once it has settled, under the build's screenshots.
void grabWindow(const std::string& window, const std::string& name)
{
    orvane_test::grabWindow(window, fs::path(ORVANE_SCREENSHOTS_FOLDER) / "main-window-end-to-end", name);
}

class MainWindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        world.addDisplayWithoutOpenGL();
        // The sync engine's stand-in, which Go offline and Go online ask.
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(eventually([&] {
            auto windows = xdotool({"search", "--onlyvisible", "--name", kWindowName});
            if (!windows.empty())
                m_window = windows.front();
            return !windows.empty();
        })) << "the main window did not open";
    }

    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(40000);
        }
    }

    fs::path mount() const { return world.mountPoint(kLabel); }

    // Whether the application logged the status line with this text (a pattern) and image.
    bool statusLineShown(const std::string& textPattern, const std::string& image) const
    {
        const std::regex line("Main tab bar status: image = " + image + " \\| text = " + textPattern + " \\|");
        const auto logs = world.logs();
        return std::regex_search(logs, line);
    }

    // The counts of the home tab's list as it last logged them ("inTransfer = . | recentFiles = . |
    // transfers = . |"; empty before its first load).
    std::string homeListRows() const
    {
        const auto logs = world.logs();
        const auto last = logs.rfind("Home list: ");
        if (last == std::string::npos)
            return {};
        const auto start = last + std::string("Home list: ").size();
        return logs.substr(start, logs.find('\n', start) - start);
    }

    // As a user does: the "..." button at the window's top right, then the menu's last item, Exit.
    void chooseExit() { chooseMenuItem({"Up", "Return"}); }
    // The menu's second item, the sync switch ("Go offline" or "Go online").
    void chooseSyncSwitch() { chooseMenuItem({"Down", "Down", "Return"}); }

    // The engine's requests so far, one JSON line each.
    std::string engineRequests() const
    {
        return readAll(world.supportFolder() / "SyncService" / "requests.jsonl");
    }

    // The engine's requests so far, parsed.
    std::vector<nlohmann::json> engineRequestList() const
    {
        std::vector<nlohmann::json> requests;
        std::istringstream lines(engineRequests());
        for (std::string line; std::getline(lines, line);)
            if (auto request = nlohmann::json::parse(line, nullptr, false); request.is_object())
                requests.push_back(std::move(request));
        return requests;
    }

    // How many debug-level lines the daemon's uploads logged (code that only the daemon runs).
    std::size_t daemonDebugLines() const
    {
        std::size_t count = 0;
        std::istringstream lines(world.logs());
        for (std::string line; std::getline(lines, line);)
            count += line.find("[Debug]") != std::string::npos && line.find("(UploadLogging:") != std::string::npos ? 1 : 0;
        return count;
    }

    void chooseMenuItem(std::vector<std::string> keys)
    {
        ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", m_window}));
        const auto before = visibleWindowsOfTheApplication();
        ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "418", "28", "click", "1"}));
        // The menu is a window of its own: it is open once the application shows one more.
        ASSERT_TRUE(eventually([&] { return visibleWindowsOfTheApplication() > before; }, 10s)) << "the more menu did not open";
        keys.insert(keys.begin(), "key");
        ASSERT_TRUE(xdotoolSucceeds(keys));
    }

    std::size_t visibleWindowsOfTheApplication() const
    {
        return xdotool({"search", "--onlyvisible", "--pid", std::to_string(world.applicationPid())}).size();
    }

    // The quit alert's window once it shows.
    std::string waitForQuitAlert()
    {
        std::string alert;
        (void)eventually(
            [&] {
                auto windows = xdotool({"search", "--onlyvisible", "--name", kQuitAlertName});
                if (!windows.empty())
                    alert = windows.front();
                return !alert.empty();
            },
            30s);
        return alert;
    }

    RealDaemonWorld world;
    std::string m_window;
};

}  // namespace

TEST_F(MainWindowEndToEnd, TheStatusLineFollowsAnUploadThroughTheMount)
{
    const std::string uploadPath = "/api/v1/fs-content/Documents/Report.txt";
    world.cloud().addFault({.method = "POST", .path = uploadPath, .times = 1, .hold = true});
    ASSERT_TRUE(writeFile(mount() / "Documents" / "Report.txt", std::string(64 * 1024, 'r')));
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, kRealProcessTimeout)) << "the upload did not start";
    EXPECT_TRUE(eventually([&] { return statusLineShown("1 file( / files)? syncing \\([^)]+\\)", "syncing_ic"); }))
        << "the status line did not show the upload";
    grabWindow(m_window, "MainWindow-syncing");
    world.cloud().releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents" / "Report.txt").size() == 64 * 1024; }));
    EXPECT_TRUE(eventually([&] { return statusLineShown("Sync completed", "synced_ic"); })) << "the status line did not settle";
    grabWindow(m_window, "MainWindow-synced");
}

// The home tab's list while a file uploads through the mount: the file is a row of the transfers section
// (the first one) as long as the cloud holds its upload, and leaves it once the upload ended.
TEST_F(MainWindowEndToEnd, TheHomeListShowsAnUploadThroughTheMountInItsTransfersSection)
{
    const std::string uploadPath = "/api/v1/fs-content/Documents/Draft.txt";
    world.cloud().addFault({.method = "POST", .path = uploadPath, .times = 1, .hold = true});
    ASSERT_TRUE(writeFile(mount() / "Documents" / "Draft.txt", std::string(96 * 1024, 'd')));
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, kRealProcessTimeout)) << "the upload did not start";
    // The one file in transfer, whatever the cloud's recent files.
    const std::regex transferring("inTransfer = 1 \\| recentFiles = [0-9]+ \\| transfers = 1 \\|.*");
    EXPECT_TRUE(eventually([&] { return std::regex_match(homeListRows(), transferring); }))
        << "the home list showed no transfer: " << homeListRows();
    grabWindow(m_window, "MainWindow-home-transfer");
    world.cloud().releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents" / "Draft.txt").size() == 96 * 1024; }));
    const std::regex uploaded("inTransfer = 0 \\| recentFiles = [1-9][0-9]* \\| transfers = 0 \\|.*");
    EXPECT_TRUE(eventually([&] { return std::regex_match(homeListRows(), uploaded); }))
        << "the uploaded file did not leave the transfers section for the recent files: " << homeListRows();
    grabWindow(m_window, "MainWindow-home-uploaded");
}

// The debug-logs preference switched on in the window, as a user does (the Settings tab, its Help page, the
// switch), reaches the daemon, which logs at the debug level from then on, and the sync engine's stand-in,
// asked to "update_settings" with "debug" on.
TEST_F(MainWindowEndToEnd, DebugLogsSwitchedOnInTheWindowReachTheDaemonAndTheSyncEngine)
{
    ASSERT_TRUE(eventually([&] { return statusLineShown("Sync completed", "synced_ic"); })) << "the status line did not settle";
    // Before: the daemon's uploads log nothing at the debug level.
    ASSERT_TRUE(writeFile(mount() / "Documents" / "Plain.txt", "plain"));
    ASSERT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents" / "Plain.txt") == "plain"; }));
    ASSERT_EQ(daemonDebugLines(), 0u);
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", m_window}));
    // The Settings tab beside Home, the Help page last in its page bar, the "Enable debug logging" switch.
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "394", "27", "click", "1"}));
    grabWindow(m_window, "MainWindow-settings");
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "315", "80", "click", "1"}));
    grabWindow(m_window, "MainWindow-settings-help");
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "27", "319", "click", "1"}));
    EXPECT_TRUE(eventually([&] {
        for (const auto& request : engineRequestList())
            if (request.value("method", "") == "update_settings" && request["params"].is_object() && request["params"].value("debug", false))
                return true;
        return false;
    })) << "the engine was not told\n" << engineRequests();
    grabWindow(m_window, "MainWindow-debug-logs-on");
    // Work for the daemon: a file written through the mount, which it uploads.
    ASSERT_TRUE(writeFile(mount() / "Documents" / "Debugged.txt", "logged"));
    EXPECT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents" / "Debugged.txt") == "logged"; }));
    EXPECT_TRUE(eventually([&] { return daemonDebugLines() > 0; })) << "the daemon logged nothing at the debug level";
}

// An upload limit typed in the Preferences page and saved reaches the sync engine's stand-in, asked to
// "update_settings" with that limit.
TEST_F(MainWindowEndToEnd, AnUploadLimitSavedInThePreferencesPageReachesTheSyncEngine)
{
    ASSERT_TRUE(eventually([&] { return statusLineShown("Sync completed", "synced_ic"); })) << "the status line did not settle";
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", m_window}));
    // The Settings tab, the Preferences page, its "Upload speed, max:" field, then "Save Changes".
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "394", "27", "click", "1"}));
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "232", "80", "click", "1"}));
    grabWindow(m_window, "MainWindow-preferences");
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "200", "248", "click", "1"}));
    ASSERT_TRUE(xdotoolSucceeds({"type", "--delay", "50", "250"}));
    grabWindow(m_window, "MainWindow-preferences-typed");
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "371", "513", "click", "1"}));
    EXPECT_TRUE(eventually([&] {
        for (const auto& request : engineRequestList())
            if (request.value("method", "") == "update_settings" && request["params"].is_object()) {
                // The stored limit as the preferences keep it: a number, or its text.
                const auto limit = request["params"].value("max_upload_KBps", nlohmann::json());
                if (limit == 250 || limit == "250")
                    return true;
            }
        return false;
    })) << "the engine was not told\n" << engineRequests();
}

TEST_F(MainWindowEndToEnd, ExitAsksCancelKeepsRunningAndQuitUnmountsTheDrive)
{
    chooseExit();
    auto alert = waitForQuitAlert();
    ASSERT_FALSE(alert.empty()) << "Exit showed no quit alert";
    grabWindow(alert, "QuitAlert");
    // "Cancel" is the button after the default one.
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", alert}));
    ASSERT_TRUE(xdotoolSucceeds({"key", "Tab", "space"}));
    EXPECT_TRUE(eventually([&] { return xdotool({"search", "--onlyvisible", "--name", kQuitAlertName}).empty(); }, 30s));
    EXPECT_FALSE(world.waitForApplicationExit(2s).has_value()) << "Cancel ended the application";
    EXPECT_FALSE(mountPointsBelow(world.root()).empty()) << "Cancel unmounted the drive";

    chooseExit();
    alert = waitForQuitAlert();
    ASSERT_FALSE(alert.empty()) << "the second Exit showed no quit alert";
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", alert}));
    ASSERT_TRUE(xdotoolSucceeds({"key", "Return"}));  // the default button: "Disconnect and quit application"
    auto status = world.waitForApplicationExit(kRealProcessTimeout);
    ASSERT_TRUE(status) << "the application did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << "a daemon outlived the application";
    EXPECT_TRUE(mountPointsBelow(world.root()).empty()) << "a mount was left behind";
}

// A termination nobody asked for in the window (SIGTERM, as the session's end sends) never waits on the
// quit alert: the application unmounts and ends.
TEST_F(MainWindowEndToEnd, SigtermQuitsWithoutAskingEvenWhileTheQuitAlertShows)
{
    chooseExit();
    ASSERT_FALSE(waitForQuitAlert().empty()) << "Exit showed no quit alert";
    auto status = world.quitApplication();
    ASSERT_TRUE(status) << "OrvaneConnect did not end on SIGTERM";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    EXPECT_TRUE(mountPointsBelow(world.root()).empty()) << "a mount was left behind";
}

// Go offline and Go online of the more menu switch sync: the engine is asked, and the status line shows
// sync off ("disabled_ic") and then on again.
TEST_F(MainWindowEndToEnd, GoOfflineAndGoOnlineSwitchSync)
{
    ASSERT_TRUE(eventually([&] { return statusLineShown("Sync completed", "synced_ic"); })) << "the status line did not settle";
    chooseSyncSwitch();
    EXPECT_TRUE(eventually([&] { return engineRequests().find("\"disable_sync\"") != std::string::npos; }))
        << "Go offline did not reach the engine\n" << engineRequests();
    EXPECT_TRUE(eventually([&] { return statusLineShown("[^|]+", "disabled_ic"); })) << "the status line did not show sync off";
    grabWindow(m_window, "MainWindow-offline");
    chooseSyncSwitch();
    EXPECT_TRUE(eventually([&] { return engineRequests().find("\"enable_sync\"") != std::string::npos; }))
        << "Go online did not reach the engine\n" << engineRequests();
    const auto shownSoFar = world.logs().rfind("image = disabled_ic");
    EXPECT_TRUE(eventually([&] {
        const auto logs = world.logs();
        const auto synced = logs.rfind("image = synced_ic | text = Sync completed");
        return synced != std::string::npos && synced > shownSoFar;
    })) << "the status line did not show sync on again";
}

// Going offline and online from the more menu is recorded in the usage report: once the application ends
// (and sends what it recorded), the cloud holds both switches, as the menu's, with module "app".
TEST_F(MainWindowEndToEnd, GoOfflineAndGoOnlineReachTheUsageReport)
{
    ASSERT_TRUE(eventually([&] { return statusLineShown("Sync completed", "synced_ic"); })) << "the status line did not settle";
    chooseSyncSwitch();
    ASSERT_TRUE(eventually([&] { return statusLineShown("[^|]+", "disabled_ic"); })) << "the status line did not show sync off";
    chooseSyncSwitch();
    ASSERT_TRUE(eventually([&] { return engineRequests().find("\"enable_sync\"") != std::string::npos; })) << engineRequests();
    auto status = world.quitApplication();
    ASSERT_TRUE(status) << "OrvaneConnect did not end";
    // The switches in the order made: off ("airplane mode" on), then on.
    std::vector<std::string> switches;
    std::string sent;
    for (const auto& batch : world.cloud().analyticsBatches()) {
        sent += batch.body.dump() + "\n";
        if (!batch.body.contains("events") || !batch.body["events"].is_array())
            continue;
        for (const auto& event : batch.body["events"]) {
            const auto name = event.value("event", "");
            if (!name.starts_with("airplane_mode_"))
                continue;
            EXPECT_EQ(event.value("module", ""), "app") << event.dump();
            EXPECT_EQ(event["properties"].value("click_source", ""), "contextmenu") << event.dump();
            switches.push_back(name);
        }
    }
    EXPECT_EQ(switches, (std::vector<std::string>{"airplane_mode_enabled", "airplane_mode_disabled"})) << sent;
}

// Search from the home tab over the mounted drive, as a user searches: a click on the idle field, the
// text, Return; the cloud is asked for the text in the drive, and the results show in the home tab itself
// (no window of their own opens).
TEST_F(MainWindowEndToEnd, SearchFromTheHomeTabAsksTheCloudOverTheMountedDrive)
{
    ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "Quarterly report.txt", "figures"));
    world.cloud().rescan();
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", m_window}));
    // The search field under the window's title row.
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "200", "82", "click", "1"}));
    ASSERT_TRUE(xdotoolSucceeds({"type", "--delay", "50", "report"}));
    // The window with the text typed, which the results then replace.
    const auto mainWindow = [&]() -> std::optional<std::string> { return m_window; };
    const auto typed = waitForSettledWindow(mainWindow, [](const QImage&) { return true; }, kRealProcessTimeout);
    ASSERT_TRUE(typed) << "the main window's image cannot be taken";
    ASSERT_TRUE(xdotoolSucceeds({"key", "Return"}));
    EXPECT_TRUE(eventually([&] {
        for (const auto& request : world.cloud().requestsTo("/rest/public/1.0/search", "GET"))
            for (const auto& [name, value] : request.query)
                if (value.find("report") != std::string::npos)
                    return true;
        return false;
    })) << "the cloud was not asked for the text\n" << world.logs().substr(world.logs().size() > 20000 ? world.logs().size() - 20000 : 0);
    // The answer's rows are drawn in the main window: its image changes from the typed one and settles.
    EXPECT_TRUE(waitForSettledWindow(mainWindow, [&](const QImage& image) { return image != typed->image; }, kRealProcessTimeout))
        << "the main window never showed the answer";
    EXPECT_TRUE(xdotool({"search", "--onlyvisible", "--name", "^Search$"}).empty()) << "a search window of its own opened";
    grabWindow(m_window, "SearchFromHome");
}
