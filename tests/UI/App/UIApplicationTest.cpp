// OrvaneConnect with windows, under Xvfb: the test mode's screenshot walk writes each scenario's windows
// (build/ui-screenshots/<scenario>/<window>.png), and with trayer as the tray host a click on the tray
// icon opens the popover by the icon and a second click closes it. The ctest runs this under xvfb-run;
// without a display the tests skip.
#include <gtest/gtest.h>

#include <fstream>

#include <QGuiApplication>
#include <QImage>

#include "Platform/Process/ProcessRunner.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/WaitFor.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;

namespace {

// An upper bound for the polling waits of the tray test. A wait ends as soon as its condition
// holds, so a generous value costs time only on failure.
constexpr auto kWindowTimeout = std::chrono::seconds(30);  // start-up and docking on a loaded machine

// Windows drawn without OpenGL: the screenshots need none, and Mesa's GLX keeps allocations for the
// process that the leak check cannot tell from ours.
void withoutOpenGL(OrvaneConnectWorld& world)
{
    // Has to be called before startApplication(), because a process receives its environment when
    // it starts. The "login" walk is the one run in these tests that leaves OpenGL on.
    world.setEnvironment("QT_XCB_GL_INTEGRATION", "none");
}

// A window's position and size in screen pixels, with x and y at its upper left corner.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Reads the KEY=VALUE lines of xdotool's shell output, so "WIDTH=455" sets the width to 455. Lines
// without an equals sign and keys other than the four below are ignored.
std::optional<Geometry> geometryOf(const std::string& window)
{
    Geometry geometry;
    for (const auto& line : xdotool({"getwindowgeometry", "--shell", window})) {
        auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto key = line.substr(0, equals);
        // Parsing starts just after the equals sign: in "WIDTH=455" that sign is at index 5 and
        // the digits begin at index 6. Text that is no number gives 0.
        int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X") geometry.x = value;
        if (key == "Y") geometry.y = value;
        if (key == "WIDTH") geometry.width = value;
        if (key == "HEIGHT") geometry.height = value;
    }
    // The width stays 0 when xdotool printed no geometry, for example because the window was gone
    // by then. Callers must check the result before they use it.
    if (geometry.width <= 0)
        return std::nullopt;
    return geometry;
}

// Base of the tests that need an X display. A skip in SetUp() keeps the test body from running, so
// the bodies need no check of their own.
class UIApplication : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: run under xvfb-run (ctest -L ui does)";
    }
};

// Colours in an image, up to a few: a window that rendered nothing has one.
int distinctColours(const QImage& image)
{
    // Samples every third pixel in both directions and stops at four colours. For a 455 by 576
    // image that is at most 152 * 192 = 29184 samples, and usually far fewer. A null image has no
    // pixels and gives 0, so results range from 0 to 4, enough for callers that ask for more than
    // 1 or more than 2.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 4; y += 3)
        for (int x = 0; x < image.width() && colours.size() < 4; x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

}  // namespace

// Starts the application once per scenario and waits for it to end by itself, then judges the run
// by its exit status and by the files in the scenario's folder.
TEST_F(UIApplication, ScreenshotWalkWritesEveryScenariosWindows)
{
    // A scenario's name is used three times: for its JSON file, for its output folder and in the
    // conditions that pick extra windows. The images are file names without ".png".
    struct Expected {
        std::string scenario;
        std::vector<std::string> images;
    };
    // Each listed image must exist, but further images in the folder are not reported. A new
    // window is therefore checked for blankness only once it has a name here.
    const Expected expected[] = {
        {"main-window", {"MainTabBar-Window", "StatusBarItem"}},
        {"gallery", {"MainTabBar-Window", "Gallery-Window", "StatusBarItem"}},
        {"alerts", {"MainTabBar-Window", "StatusBarItem"}},
        {"about", {"MainTabBar-Window", "AboutView-Window", "StatusBarItem"}},
        {"configure-drive", {"MainTabBar-Window", "ConfigureDriveView-Window", "StatusBarItem"}},
        {"onboarding", {"MainTabBar-Window", "OnboardingPage-Window", "StatusBarItem"}},
        {"preferences", {"MainTabBar-Window", "PreferencesWindow-Preferences", "StatusBarItem"}},
        {"help", {"MainTabBar-Window", "PreferencesWindow-Help", "PreferencesWindow-ContactSupport", "StatusBarItem"}},
        {"recents", {"MainTabBar-Window", "StatusBarItem"}},
        {"recents-no-drives", {"MainTabBar-Window", "StatusBarItem"}},
        {"recents-loading", {"MainTabBar-Window", "StatusBarItem"}},
        {"search", {"MainTabBar-Window", "Search-Window", "Search-FiltersWindow", "StatusBarItem"}},
        {"search-states", {"MainTabBar-Window", "Search-HoverWindow", "Tooltips-Window", "Search-PagingFailedWindow", "Search-InProgressWindow",
                           "StatusBarItem"}},
        {"drives", {"MainTabBar-Window", "DrivesView-Window", "OfflineFoldersView-Window", "StatusBarItem"}},
        {"drives-tip", {"MainTabBar-Window", "DrivesView-Window", "OnboardingTip-Popover", "StatusBarItem"}},
        {"tab-bar-tip", {"MainTabBar-Window", "OnboardingTip-Popover", "StatusBarItem"}},
        {"settings-tab", {"MainTabBar-Window", "StatusBarItem"}},
        {"home-search", {"MainTabBar-Window", "StatusBarItem"}},
        {"settings-tab-tip", {"MainTabBar-Window", "OnboardingTip-Popover", "StatusBarItem"}},
        {"advanced", {"MainTabBar-Window", "DrivesView-Window", "AdvancedWindow-ConnectionDetails", "AdvancedWindow-ConnectedFolders",
                      "ConnectedFolderPicker", "StatusBarItem"}},
        {"skipped-files", {"MainTabBar-Window", "SkippedFilesView-Confirmation", "StatusBarItem"}},
        {"skipped-files-moved", {"MainTabBar-Window", "StatusBarItem"}},
        {"collaboration", {"MainTabBar-Window", "CollaborationDialog-Window-start", "CollaborationDialog-Window-join",
                           "CollaborationDialog-List-join", "CollaborationDialog-Window-own-session", "CollaborationSession-Window-working",
                           "CollaborationSession-Window-ready", "CollaborationSession-Window-paused", "CollaborationSession-Window-offline",
                           "CollaborationSession-Window-failed-locked", "CollaborationSession-Window-failed-removed", "StatusBarItem"}},
        {"collaboration-uploads", {"MainTabBar-Window", "CollaborationSession-Window-scenario-working",
                                   "CollaborationSession-Window-scenario-failed", "StatusBarItem"}},
        {"login", {"MainTabBar-Window", "LoginWindow-username", "LoginWindow-usernameError", "LoginWindow-domain",
                   "LoginWindow-chooseDomain", "LoginWindow-password", "LoginWindow-wrongPassword",
                   "LoginWindow-forgotPassword", "LoginWindow-sso", "LoginWindow-tfa", "LoginWindow-driveConnected",
                   "LoginWindow-driveSetupFailed", "StatusBarItem"}},
    };
    for (const auto& walk : expected) {
        SCOPED_TRACE(walk.scenario);
        auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / walk.scenario;
        // Clears what an earlier run left, since an old image or an old layout report would
        // otherwise pass for the output of this run.
        std::filesystem::remove_all(folder);
        // A new world for each scenario, so settings and files stored by one run do not reach the
        // next.
        OrvaneConnectWorld world;
        world.seedLaunchedInstallation();
        world.addDisplay();
        world.addEnvironment("ui_tests=enabled");
        // The variable carries the content of the scenario file, not its path.
        world.addEnvironment("scenario=" + readAll(std::filesystem::path(ORVANE_UI_SCENARIOS_DIR) / (walk.scenario + ".json")));
        world.addEnvironment("ORVANE_UI_SCREENSHOTS=" + folder.string());
        // The conditions from here on add what a scenario needs beyond its JSON. A scenario
        // without one, such as "main-window" or "recents", runs with its JSON alone.
        if (walk.scenario == "gallery")
            world.addEnvironment("ORVANE_UI_GALLERY=1");
        if (walk.scenario == "about")
            world.addEnvironment("ORVANE_UI_WINDOWS=about");
        // "onboarding": the scenario's page group opens the onboarding window, asked for by nothing else.
        if (walk.scenario == "search")
            world.addEnvironment("ORVANE_UI_WINDOWS=search");
        if (walk.scenario == "search-states")
            world.addEnvironment("ORVANE_UI_WINDOWS=searchStates");
        if (walk.scenario == "configure-drive")
            world.addEnvironment("ORVANE_UI_WINDOWS=configureDrive");
        if (walk.scenario == "preferences")
            world.addEnvironment("ORVANE_UI_WINDOWS=preferences");
        if (walk.scenario == "help")
            world.addEnvironment("ORVANE_UI_WINDOWS=help,contactSupport");
        // Several windows are asked for in one variable, separated by commas. The two names here
        // belong to the DrivesView-Window and OfflineFoldersView-Window images expected above.
        if (walk.scenario == "drives")
            world.addEnvironment("ORVANE_UI_WINDOWS=drives,offlineFolders");
        if (walk.scenario == "drives-tip")
            world.addEnvironment("ORVANE_UI_WINDOWS=drives");
        if (walk.scenario == "tab-bar-tip")
            world.addEnvironment("ORVANE_UI_WINDOWS=tabBarTip");
        // Both scenarios ask for the same window and differ only in their JSON; the one with the
        // tip must also give the OnboardingTip-Popover image.
        if (walk.scenario == "settings-tab" || walk.scenario == "settings-tab-tip")
            world.addEnvironment("ORVANE_UI_WINDOWS=scenarioSettings");
        if (walk.scenario == "home-search")
            world.addEnvironment("ORVANE_UI_WINDOWS=scenarioSearch");
        if (walk.scenario == "advanced")
            world.addEnvironment("ORVANE_UI_WINDOWS=drives,advanced");
        if (walk.scenario == "skipped-files")
            world.addEnvironment("ORVANE_UI_WINDOWS=skippedFiles,skippedFilesConfirmation");
        // Starts from the same screen as "skipped-files" but goes on to the move instead of the
        // confirmation, which is why no confirmation image is expected for it.
        if (walk.scenario == "skipped-files-moved")
            world.addEnvironment("ORVANE_UI_WINDOWS=skippedFiles,skippedFilesMove");
        if (walk.scenario == "collaboration")
            world.addEnvironment("ORVANE_UI_WINDOWS=collaboration");
        if (walk.scenario == "collaboration-uploads")
            world.addEnvironment("ORVANE_UI_WINDOWS=collaboration");
        // Every scenario but "login" runs without OpenGL. The login walk shows a web page and
        // needs the settings of the other branch.
        if (walk.scenario != "login") {
            withoutOpenGL(world);
        } else {
            // The application keeps the test's sanitizer options, leak check included, and Mesa's driver
            // loaded for its whole life (the build names it), so what the driver keeps stays reachable.
            if (const char* preload = std::getenv("ORVANE_TEST_GL_PRELOAD"))
                world.setEnvironment("LD_PRELOAD", preload);
            world.addEnvironment("ORVANE_UI_WINDOWS=login");
            // The two-factor page's web engine; its sandbox refuses to run as root.
            world.addEnvironment("QTWEBENGINE_DISABLE_SANDBOX=1");
        }
        // The two-factor page loads the verification page of a fake cloud on 127.0.0.1.
        std::unique_ptr<fakecloud::FakeCloud> verificationCloud;
        // The pointer is declared outside this block so that the cloud keeps serving while the
        // application runs and can be asked for its requests at the end. It is also declared after
        // the world, so it is destroyed first, while its folder under the world's root still
        // exists.
        if (walk.scenario == "login") {
            auto cloud = fakecloud::FakeCloud::start({.root = world.root() / "cloud"});
            ASSERT_TRUE(cloud) << cloud.error();
            verificationCloud = std::move(*cloud);
            auto scenario = nlohmann::json::parse(readAll(std::filesystem::path(ORVANE_UI_SCENARIOS_DIR) / "login.json"));
            // The cloud's address is known only once it has started, so it cannot stand in the
            // JSON file and is filled in here.
            scenario["loginScenario"]["twoFactorDomain"] = verificationCloud->baseURL();
            // The edited scenario takes the place of the file's text given earlier, and must do so
            // before the application starts.
            world.setEnvironment("scenario", scenario.dump());
        }
        ASSERT_TRUE(world.startApplication());
        // An empty result means that the application was still running when the time was up, which
        // is reported apart from a run that ended with an error.
        auto status = world.application.waitForExit(kProcessTimeout);
        ASSERT_TRUE(status) << "the walk did not end the application\n" << world.applicationOutput();
        // A leak report from a sanitizer also gives a non-zero exit status, so this line covers it
        // too.
        EXPECT_EQ(*status, 0) << world.applicationOutput();
        for (const auto& name : walk.images) {
            // QImage is null both for a file that does not exist and for one it cannot decode, so
            // a single assertion covers both. It must come before the size and colour checks.
            QImage image(QString::fromStdString((folder / (name + ".png")).string()));
            ASSERT_FALSE(image.isNull()) << name << "\n" << world.applicationOutput();
            if (name == "MainTabBar-Window") {
                // Lower bounds only, since a window may be larger. The tray test expects exactly
                // 455 by 576 for the popover.
                EXPECT_GE(image.width(), 455);
                EXPECT_GE(image.height(), 576);
            } else {
                EXPECT_GT(distinctColours(image), 1) << name << " rendered blank";
            }
        }
        // The layout check of every window the walk wrote: no cut-off text, nothing outside its window, no
        // macOS key name.
        std::ifstream problems(folder / "layout-problems.txt");
        // The report must exist even when it is empty. Without this check a walk that never wrote
        // it would look like one without problems.
        ASSERT_TRUE(problems.is_open()) << "the walk wrote no layout check";
        std::string problem, all;
        // All lines are gathered first, so a failure prints the whole report and not just its
        // first entry.
        while (std::getline(problems, problem))
            all += problem + "\n";
        EXPECT_EQ(all, "") << "layout problems in " << walk.scenario;
        if (walk.scenario == "alerts") {
            // The alert walk wrote every alert under its group and label before the windows' images.
            int alerts = 0;
            // The alerts lie in one subfolder per group, such as "creating file", hence the
            // recursive walk. The folders themselves are visited too and are skipped below.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "alerts")) {
                if (!entry.is_regular_file())
                    continue;
                QImage image(QString::fromStdString(entry.path().string()));
                EXPECT_GT(distinctColours(image), 1) << entry.path() << " rendered blank";
                ++alerts;
            }
            // An exact count, so an alert that is added, dropped or written over another of the
            // same path shows up here. Change the number together with the set of alerts.
            EXPECT_EQ(alerts, 99) << world.applicationOutput();
            // Labels are kept as they are, unusual blanks included; two groups may share one.
            for (const char* image : {"creating file/File is locked by the user - unlock file .png",
                                      "removing item/Unable to delete file - file  is locked by the user.png",
                                      "creating file/File is locked by other user - open in read-only.png",
                                      "opening file/File is locked by other user - open in read-only.png", "delete manager/Unable to delete.png"})
                EXPECT_TRUE(std::filesystem::exists(folder / "alerts" / image)) << image;
        }
        // Set only for "login". The image alone could show any page that is not blank; the
        // recorded POST proves that the page really reached the cloud.
        if (verificationCloud) {
            EXPECT_FALSE(verificationCloud->requestsTo("/tslv", "POST").empty()) << "the two-factor page never asked for its form";
        }
    }
}

// The gallery run once with the desktop preferring dark and once preferring light (a fake settings portal
// on the test's session bus): the tray icon is written over a panel of the appearance it followed.
TEST_F(UIApplication, GalleryShowsTheTrayIconInBothDesktopAppearances)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus: the fake portal needs one (ctest runs in a private session)";
    auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "gallery-appearances";
    // Cleared once, before both runs: they write to the same folder under different names, and the
    // two images are compared after the loop.
    std::filesystem::remove_all(folder);
    // One run of the gallery: the preference the portal reports and the appearance expected in the
    // icon's file name.
    struct Run {
        std::uint32_t colorScheme;
        const char* appearance;
    };
    // In the settings portal's color-scheme, 1 means that dark is preferred and 2 that light is.
    for (const Run run : {Run{1, "dark"}, Run{2, "light"}}) {
        SCOPED_TRACE(run.appearance);
        // Created before the application starts, so the preference can be read from the beginning.
        // It lives for one pass of the loop, which frees its place on the bus for the next one.
        FakeSettingsPortal portal(run.colorScheme);
        if (!portal.ready())
            GTEST_SKIP() << "the session bus already has a settings portal";
        OrvaneConnectWorld world;
        world.seedLaunchedInstallation();
        world.addDisplay();
        withoutOpenGL(world);
        world.addEnvironment("ui_tests=enabled");
        world.addEnvironment("scenario=" + readAll(std::filesystem::path(ORVANE_UI_SCENARIOS_DIR) / "gallery.json"));
        world.addEnvironment("ORVANE_UI_SCREENSHOTS=" + folder.string());
        world.addEnvironment("ORVANE_UI_GALLERY=1");
        ASSERT_TRUE(world.startApplication());
        auto status = world.application.waitForExit(kProcessTimeout);
        ASSERT_TRUE(status) << world.applicationOutput();
        EXPECT_EQ(*status, 0) << world.applicationOutput();
        // The file name contains the appearance that was followed. If the application took the
        // wrong one, the image under this name would not exist and the assertion below would fail.
        QImage image(QString::fromStdString((folder / (std::string("StatusBarItem-") + run.appearance + ".png")).string()));
        ASSERT_FALSE(image.isNull()) << "the icon did not follow the portal's appearance\n" << world.applicationOutput();
        // At least three colours: the panel alone must not be enough to pass, so the limit is
        // higher than for the blank check of the other windows.
        EXPECT_GT(distinctColours(image), 2) << "the icon shows over the panel";
    }
    QImage dark(QString::fromStdString((folder / "StatusBarItem-dark.png").string()));
    QImage light(QString::fromStdString((folder / "StatusBarItem-light.png").string()));
    ASSERT_FALSE(dark.isNull() || light.isNull());
    // The corner pixel belongs to the panel and not to the icon, so this compares the two
    // backgrounds.
    EXPECT_NE(QColor(dark.pixel(0, 0)), QColor(light.pixel(0, 0))) << "a dark and a light panel";
}

// Uses a real tray host and real pointer clicks, and finds the windows from outside through
// xdotool, so the docking and the placement are those of the X server.
TEST_F(UIApplication, TrayIconClickOpensThePopoverByTheIconAndASecondClickClosesIt)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    // A silent start: the sign-in window that a start without drives opens is no window of the tray.
    ASSERT_TRUE(world.seedSilentStart());
    world.addDisplay();
    withoutOpenGL(world);
    // Copied after the display was added, so the tray host and the application share one display.
    std::vector<std::string> trayEnvironment = world.environment();
    ChildProcess trayer;
    ASSERT_TRUE(trayer.start("/usr/bin/trayer",
                             {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                              "--SetDockType", "true", "--transparent", "false"},
                             trayEnvironment, world.root() / "trayer.txt"));
    // The tray host has to be up before the application starts, so that the icon finds a tray to
    // dock in.
    ASSERT_TRUE(waitFor([] { return !xdotool({"search", "--class", "trayer"}).empty(); }, kWindowTimeout));

    ASSERT_TRUE(world.startApplication());
    std::string icon;
    ASSERT_TRUE(waitFor(
        [&] {
            // Looks for any visible window of the application. The silent start keeps other
            // windows away, so the first match is the icon.
            auto found = xdotool({"search", "--onlyvisible", "--classname", "OrvaneConnect"});
            if (found.empty())
                return false;
            icon = found.front();
            return true;
        },
        kWindowTimeout))
        << "the tray icon did not dock\n" << world.applicationOutput();
    // Measured once and used for every click and for the placement checks, so the icon has to stay
    // where it docked.
    auto iconGeometry = geometryOf(icon);
    ASSERT_TRUE(iconGeometry);
    // Moves the pointer to the middle of the icon and presses the left button. An icon at x 1000
    // that is 24 wide is clicked at 1000 + 24 / 2 = 1012.
    auto click = [&] {
        // No --sync: it waits for a motion that never comes when the pointer is there already.
        xdotool({"mousemove", std::to_string(iconGeometry->x + iconGeometry->width / 2),
                 std::to_string(iconGeometry->y + iconGeometry->height / 2), "click", "1"});
    };
    // Asks the X server anew on each call, so it can be polled for both opening and closing. An
    // empty list means that no popover is visible.
    auto popover = [] { return xdotool({"search", "--onlyvisible", "--name", "MainTabBar-Popover"}); };

    click();
    ASSERT_TRUE(waitFor([&] { return !popover().empty(); }, kWindowTimeout)) << world.applicationOutput();
    auto placed = geometryOf(popover().front());
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->width, 455);
    EXPECT_EQ(placed->height, 576);
    // By the icon: just below the top panel, and horizontally over the icon, kept on the screen.
    EXPECT_GE(placed->y, iconGeometry->y + iconGeometry->height - 1);
    // With the line above this leaves a narrow band: for an icon at y 0 with height 24 the
    // popover's top must lie between 23 and 54.
    EXPECT_LE(placed->y, iconGeometry->y + iconGeometry->height + 30);
    // Together with the next line this requires the popover to span the icon's full width. For an
    // icon from 1000 to 1024, a popover of 455 at x 569 ends at 1024 and just passes.
    EXPECT_LE(placed->x, iconGeometry->x);
    EXPECT_GE(placed->x + placed->width, iconGeometry->x + iconGeometry->width);

    click();
    EXPECT_TRUE(waitFor([&] { return popover().empty(); }, kWindowTimeout)) << "a second click did not close it";
    // The third click shows that closing leaves the popover ready to be opened again, and not
    // merely gone.
    click();
    EXPECT_TRUE(waitFor([&] { return !popover().empty(); }, kWindowTimeout)) << "a third click did not reopen it";

    // The application has to catch SIGTERM and leave in an orderly way. If the signal simply
    // killed it, the exit status checked below would not be 0.
    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    auto status = world.application.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();
}
