// The main window of the real application on an X display without a tray host (the test's own: no tray
// icon exists to open it again), over the fake cloud and the real OrvaneDriveFS with the drive mounted.
// Worked as a user does (xdotool, and the window manager's close request sent as a window manager sends
// it): "About Orvane Desktop App" opens the about window over the main window, which stays mapped and
// shown also once the about window is closed; "Discover New Features" opens its page and leaves the main
// window in place; Settings > Help's "Take Training" and "Visit the Helpdesk" open their pages and leave it
// in place too; the close request hides the main window while the application and its drive go on, and
// the global shortcut shows it again. The screen's images go to
// build/ui-screenshots/main-window-without-tray-host/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/EndToEnd/support/WindowScreenshots.h"
#include "tests/support/WindowManagerClose.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
// The main window and the about window both carry the application's name.
constexpr const char* kWindowName = "^Orvane Desktop App$";
constexpr const char* kDiscoverPage = "https://support.orvane.example/hc/en-us";
constexpr const char* kWindowStaysLine = "No tray host; the main window stays open";

// Whether the X server maps the window and shows it (its map state "IsViewable").
bool isViewable(const std::string& window)
{
    auto result = ProcessRunner::run("xwininfo", {"-id", window}, ProcessOptions{20s, std::nullopt});
    return result && result->succeeded() && result->standardOutput.find("Map State: IsViewable") != std::string::npos;
}

class MainWindowWithoutTrayHostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        world.addDisplayWithoutOpenGL();
        // The desktop's opener: it notes the address and ends at once, as a browser that took it over.
        const auto bin = world.root() / "bin";
        fs::create_directories(bin);
        {
            std::ofstream opener(bin / "xdg-open");
            opener << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << openedLog().string() << "'\n";
        }
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        world.prependToPath(bin);
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(eventually([&] {
            auto windows = visibleWindowsNamed();
            if (!windows.empty())
                m_window = windows.front();
            return !windows.empty();
        })) << "the main window did not open";
        ASSERT_TRUE(world.logs().find("No tray host; the main window opens at start") != std::string::npos)
            << "the display has a tray host";
    }

    void TearDown() override
    {
        if (HasFailure())
            world.printLogsEnd(40000);
    }

    fs::path openedLog() const { return world.root() / "opened.log"; }

    static std::vector<std::string> visibleWindowsNamed() { return xdotool({"search", "--onlyvisible", "--name", kWindowName}); }

    // The visible window of the application's name that is not the main window: the about window.
    std::optional<std::string> aboutWindow() const
    {
        for (const auto& window : visibleWindowsNamed())
            if (window != m_window)
                return window;
        return std::nullopt;
    }

    // The main window as the user sees it: mapped and viewable, and found among the visible windows.
    bool mainWindowShown() const
    {
        const auto visible = visibleWindowsNamed();
        return isViewable(m_window) && std::find(visible.begin(), visible.end(), m_window) != visible.end();
    }

    // As a user does: the "..." button at the window's top right, then the keys in its menu.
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
    // The menu's first item, "About Orvane Desktop App".
    void chooseAbout() { chooseMenuItem({"Down", "Return"}); }
    // The item before the last one (Exit), "Discover New Features".
    void chooseDiscover() { chooseMenuItem({"Up", "Up", "Return"}); }

    std::size_t visibleWindowsOfTheApplication() const
    {
        return xdotool({"search", "--onlyvisible", "--pid", std::to_string(world.applicationPid())}).size();
    }

    // The window (the whole screen: "0") once it has settled, under the build's screenshots.
    static void grab(const std::string& window, const std::string& name)
    {
        orvane_test::grabWindow(window, fs::path(ORVANE_SCREENSHOTS_FOLDER) / "main-window-without-tray-host", name);
    }
    static void grabScreen(const std::string& name) { grab("0", name); }

    RealDaemonWorld world;
    std::string m_window;
};

}  // namespace

// The user's steps: "..." → "About Orvane Desktop App", the about window closed, "..." → "Discover New
// Features". The main window stays mapped and shown all along, and the application still has it once the
// page has opened.
TEST_F(MainWindowWithoutTrayHostEndToEnd, AboutAndDiscoverLeaveTheMainWindowOnScreen)
{
    chooseAbout();
    std::optional<std::string> about;
    ASSERT_TRUE(eventually([&] { return (about = aboutWindow()).has_value(); }, 30s)) << "About opened no window";
    grab(*about, "About");
    grabScreen("About-over-the-main-window");
    EXPECT_TRUE(mainWindowShown()) << "About took the main window away";
    // The about window lies over the main window.
    const auto geometry = [](const std::string& window) {
        return xdotool({"getwindowgeometry", "--shell", window});
    };
    const auto aboutGeometry = geometry(*about), mainGeometry = geometry(m_window);
    auto value = [](const std::vector<std::string>& lines, const std::string& key) {
        for (const auto& line : lines)
            if (line.starts_with(key + "="))
                return std::stoi(line.substr(key.size() + 1));
        return -1;
    };
    const int aboutX = value(aboutGeometry, "X"), aboutY = value(aboutGeometry, "Y");
    const int mainX = value(mainGeometry, "X"), mainY = value(mainGeometry, "Y");
    EXPECT_TRUE(aboutX >= mainX && aboutX + value(aboutGeometry, "WIDTH") <= mainX + value(mainGeometry, "WIDTH") &&
                aboutY >= mainY && aboutY + value(aboutGeometry, "HEIGHT") <= mainY + value(mainGeometry, "HEIGHT"))
        << "the about window is not over the main window";

    ASSERT_TRUE(closeAsWindowManager(std::getenv("DISPLAY"), *about));
    EXPECT_TRUE(eventually([&] { return !aboutWindow().has_value(); }, 30s)) << "the about window did not close";
    EXPECT_TRUE(mainWindowShown()) << "closing About took the main window away";
    grabScreen("After-About-closed");

    const auto keptBefore = occurrences(world.logs(), kWindowStaysLine);
    chooseDiscover();
    EXPECT_TRUE(eventually([&] { return readAll(openedLog()).find(kDiscoverPage) != std::string::npos; }))
        << "the page was not opened: " << readAll(openedLog());
    // Once the page is open the flow closes the main user interface (with a tray host) or keeps the window.
    EXPECT_TRUE(eventually([&] { return occurrences(world.logs(), kWindowStaysLine) > keptBefore || !isViewable(m_window); }));
    EXPECT_TRUE(mainWindowShown()) << "Discover New Features took the main window away";
    grabScreen("After-Discover");
    EXPECT_FALSE(world.waitForApplicationExit(0ms).has_value()) << "the application ended";
}

namespace {

// A link of the Settings tab's Help page: where it sits in the main window, and the page it opens.
struct HelpLinkCase {
    const char* name;
    int x, y;
    const char* page;
};

void PrintTo(const HelpLinkCase& c, std::ostream* out) { *out << c.name; }

class HelpLinksWithoutTrayHost : public MainWindowWithoutTrayHostEndToEnd, public testing::WithParamInterface<HelpLinkCase> {};

}  // namespace

// The user's steps: the Settings tab, its Help page, then the link. The page opens, and the main window
// stays mapped and shown: the Help page's close of the main user interface keeps it, as the main tab bar's
// own closes do, while no tray icon could bring it back.
TEST_P(HelpLinksWithoutTrayHost, OpenTheirPageAndLeaveTheMainWindowOnScreen)
{
    const auto& c = GetParam();
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", m_window}));
    // The Settings tab beside Home, the Help page last in its page bar.
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "394", "27", "click", "1"}));
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, "315", "80", "click", "1"}));
    grab(m_window, std::string("Help-page-before-") + c.name);
    const auto keptBefore = occurrences(world.logs(), kWindowStaysLine);
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", m_window, std::to_string(c.x), std::to_string(c.y), "click", "1"}));
    EXPECT_TRUE(eventually([&] { return readAll(openedLog()).find(c.page) != std::string::npos; }))
        << "the page was not opened: " << readAll(openedLog());
    // Once the page is open the Help page closes the main user interface (with a tray host) or keeps the window.
    EXPECT_TRUE(eventually([&] { return occurrences(world.logs(), kWindowStaysLine) > keptBefore || !isViewable(m_window); }));
    EXPECT_TRUE(mainWindowShown()) << c.name << " took the main window away";
    grabScreen(std::string("After-") + c.name);
    EXPECT_FALSE(world.waitForApplicationExit(0ms).has_value()) << "the application ended";
}

INSTANTIATE_TEST_SUITE_P(
    HelpPage, HelpLinksWithoutTrayHost,
    testing::Values(HelpLinkCase{"TakeTraining", 60, 155, "https://university.orvane.example/orvane-connect-desktop-app?ref=app_mac"},
                    HelpLinkCase{"VisitTheHelpdesk", 60, 219, "https://support.orvane.example/hc/en-us/categories/360001767951"}),
    [](const testing::TestParamInfo<HelpLinkCase>& info) { return std::string(info.param.name); });

// The window manager's close button hides the main window: the application and its drive go on (the tool
// still lists the drive, the mount still answers), and the global shortcut shows the window again.
TEST_F(MainWindowWithoutTrayHostEndToEnd, TheCloseButtonHidesTheWindowTheDriveStaysAndTheShortcutShowsItAgain)
{
    ASSERT_TRUE(closeAsWindowManager(std::getenv("DISPLAY"), m_window));
    EXPECT_TRUE(eventually([&] { return !isViewable(m_window); }, 30s)) << "the close request did not hide the main window";
    EXPECT_FALSE(world.waitForApplicationExit(2s).has_value()) << "the close request ended the application";
    EXPECT_TRUE(world.isMounted(kLabel)) << "the drive was unmounted";
    EXPECT_FALSE(world.listedDrive(kLabel).empty()) << "the tool no longer lists the drive";
    std::error_code error;
    EXPECT_TRUE(fs::is_directory(world.mountPoint(kLabel) / "Documents", error)) << error.message();

    ASSERT_TRUE(xdotoolSucceeds({"key", "--clearmodifiers", "super+shift+space"}));
    EXPECT_TRUE(eventually([&] {
        const auto windows = visibleWindowsNamed();
        return !windows.empty() && isViewable(windows.front());
    }, 30s)) << "the shortcut did not show the main window";
    grabScreen("Shown-by-the-shortcut");
}
