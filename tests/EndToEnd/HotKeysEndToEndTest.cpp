// The real orvanecli against the real OrvaneConnect on an X display (xvfb-run gives it): the open-search
// shortcut is listed, pressed with xdotool, switched off and on, and reset, and the choices are stored in
// the application's user defaults.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/EndToEnd/support/OrvaneConnectWorld.h"

using namespace orvane_test;

namespace {

// Joins the text of each hotkeys.log found at any depth below root. The files are read anew on
// every call, so a caller that polls sees lines added since; a root that cannot be opened gives an
// empty text.
std::string hotKeysLog(const std::filesystem::path& root)
{
    std::string text;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
        if (entry.path().filename() == "hotkeys.log")
            text += readAll(entry.path());
    return text;
}

}  // namespace

TEST(HotKeysEndToEnd, ShortcutCommandsAndAPressReachTheRunningApplication)
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    world.addEnvironment(std::string("DISPLAY=") + display);
    // Passed on only when set: a string cannot be built from a null pointer.
    if (const char* authority = std::getenv("XAUTHORITY"))
        world.addEnvironment(std::string("XAUTHORITY=") + authority);
    // With an earlier ports file gone, one that appears afterwards comes from the application
    // started next.
    std::error_code ignored;
    std::filesystem::remove(world.supportFolder() / "ipcPorts.json", ignored);
    ASSERT_TRUE(world.startApplication() && world.waitForPorts()) << world.applicationOutput();

    struct Step {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    // An empty expected output is found in any text, so such a step checks the exit status alone.
    auto run = [&](const Step& step) {
        auto result = world.runTool(step.arguments);
        EXPECT_EQ(result.status, step.status) << step.arguments.back() << "\n" << result.output;
        EXPECT_NE(result.output.find(step.output), std::string::npos) << step.arguments.back() << "\n" << result.output;
    };
    run({{"settings", "shortcuts", "list"}, 0, "Command+Shift+Space"});
    // The listed Command key is pressed as super. A zero status tells only that xdotool ran; the
    // application's reaction is awaited in its log.
    ASSERT_EQ(std::system("xdotool key --clearmodifiers super+shift+space"), 0);
    EXPECT_TRUE(waitFor([&] { return hotKeysLog(world.root()).find("Handle hot key") != std::string::npos; }))
        << hotKeysLog(world.root());

    // The order matters, as each step meets the state the one before left: the second disable is
    // refused because the first took effect, and the unknown name changes nothing before the reset
    // switches the shortcut on again.
    for (const auto& step : std::vector<Step>{
             {{"settings", "shortcuts", "enable", "openSearch"}, 1, "Shortcut already enabled."},
             {{"settings", "shortcuts", "disable", "openSearch"}, 0, ""},
             {{"settings", "shortcuts", "list"}, 0, "disabled"},
             {{"settings", "shortcuts", "disable", "openSearch"}, 1, "Shortcut already disabled."},
             {{"settings", "shortcuts", "enable", "search"}, 1, "Unable to find shortcut for given name."},
             {{"settings", "shortcuts", "reset"}, 0, ""},
             {{"settings", "shortcuts", "list"}, 0, "enabled"}})
        run(step);

    auto defaults = UserDefaults::create(OrvaneConnectWorld::kStandardDefaultsSuite, world.root() / "config" / "Orvane");
    ASSERT_TRUE(defaults);
    // The whole stored value is compared, so a further shortcut or key beside openSearch would
    // fail too.
    EXPECT_EQ((*defaults)->objectForKey("DesktopApp-Shortcuts"),
              (nlohmann::json{{"openSearch", {{"0", {"Command", "Shift", "SPACE"}}}}}));
    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    auto status = world.application.waitForExit(std::chrono::seconds(90));
    ASSERT_TRUE(status) << world.applicationOutput();
}
