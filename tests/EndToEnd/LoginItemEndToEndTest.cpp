// The real orvanecli against the real OrvaneConnect for launch at login: the application writes the
// autostart entry at start (the choice was never stored), "settings auto-launch set off" removes it and
// "set on" writes it again; a symbolic link planted at the entry's place is replaced, its target kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/WaitFor.h"

using namespace orvane_test;

namespace {

constexpr const char* kEntryName = "com.orvane.OrvaneConnect.desktop";

bool present(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool isRegularFile(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

TEST(LoginItemEndToEnd, AutoLaunchOffAndOnRemoveAndWriteTheAutostartEntry)
{
    OrvaneConnectWorld world;
    world.seedLaunchedInstallation();
    auto entry = world.root() / "config/autostart" / kEntryName;
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForPorts().has_value()) << world.applicationOutput();
    EXPECT_TRUE(waitFor([&] { return isRegularFile(entry); })) << world.applicationOutput();
    auto written = readWholeFile(entry).value_or("");
    // The helper where this installation has it (in a build tree, its own folder beside the application's).
    auto helper = std::filesystem::path(ORVANE_LAUNCHER_HELPER_PATH);
    EXPECT_NE(written.find("Exec=\"" + helper.string() + "\"\n"), std::string::npos) << written;

    auto off = world.runTool({"settings", "auto-launch", "set", "off"});
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_FALSE(present(entry));
    auto shown = world.runTool({"settings", "auto-launch", "show"});
    EXPECT_NE(shown.output.find("off"), std::string::npos) << shown.output;

    auto outside = world.root() / "outside.desktop";
    ASSERT_TRUE(writeFileAtomically(outside, "mine", 0644).has_value());
    std::filesystem::create_symlink(outside, entry);
    auto on = world.runTool({"settings", "auto-launch", "set", "on"});
    EXPECT_EQ(on.status, 0) << on.output;
    EXPECT_TRUE(isRegularFile(entry));
    EXPECT_EQ(readWholeFile(outside).value_or(""), "mine");
    EXPECT_EQ(readWholeFile(entry).value_or(""), written);

    ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
    EXPECT_TRUE(world.application.waitForExit(std::chrono::seconds(90)));
}
