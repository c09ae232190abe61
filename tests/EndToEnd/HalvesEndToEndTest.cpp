// The daemon's half and the application's half of a behaviour met with the real programs: the fake cloud,
// OrvaneConnect on an X display, the real OrvaneDriveFS and its FUSE mount of the drive. The dialogs the
// application shows are found on the display by their window titles (a dialog's title is its message).
#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr auto kDialogTimeout = std::chrono::seconds(60);  // the daemon's alert through the application's queue

class HalvesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        fs::create_directories(world.cloudFolder() / "Documents");
        std::ofstream(world.cloudFolder() / "Documents" / "Budget.xlsx") << "PK\003\004budget";
        world.addDisplayWithoutOpenGL();
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
    }

    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(60000);
        }
    }

    fs::path mount() const { return world.mountPoint(kLabel); }

    // The visible windows whose title holds the text.
    static std::vector<std::string> windowsTitled(const std::string& text)
    {
        return xdotool({"search", "--onlyvisible", "--name", text});
    }

    RealDaemonWorld world;
};

}  // namespace

// Another user holds the file's lock: the rename through the mount is refused, the cloud keeps the name,
// and the daemon's alert is on screen as the application's dialog.
TEST_F(HalvesEndToEnd, RenamingAFileLockedByAnotherUserShowsTheDaemonsAlertAsADialog)
{
    world.cloud().setUserProfile("ann", {"Ann", "Lee", std::nullopt});
    ASSERT_TRUE(world.cloud().setLock("/Documents/Budget.xlsx", "ann"));
    ASSERT_TRUE(waitFor([&] { return fs::exists(mount() / "Documents" / "Budget.xlsx"); }, kRealProcessTimeout, 100ms));

    const auto source = mount() / "Documents" / "Budget.xlsx";
    const auto destination = mount() / "Documents" / "Budget 2026.xlsx";
    errno = 0;
    EXPECT_NE(std::rename(source.c_str(), destination.c_str()), 0) << "the locked file was renamed";
    EXPECT_TRUE(fs::exists(world.cloudFolder() / "Documents" / "Budget.xlsx"));
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Budget 2026.xlsx"));

    // The dialog's title names the application, its text the file.
    EXPECT_TRUE(waitFor([&] { return !windowsTitled("^Orvane$").empty(); }, kDialogTimeout, 200ms))
        << "no dialog shows the daemon's alert";
}
