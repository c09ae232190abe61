// A skipped file the way a user meets it, with real processes: the fake cloud's configuration excludes a
// file type, a file of that type written on the drive through the real OrvaneDriveFS mount is kept from
// the cloud by the drive's upload rules (while a file beside it uploads), and OrvaneConnect lists it among
// the drive's skipped files with its reason. Started again, the application tells the user through the
// notification service of the session bus (a fake one on a private bus of the test) that a file could not
// sync; a click on that notification opens the skipped-files screen, which lists the file, and its row's
// "Cancel upload and move to desktop", confirmed, moves the real file to the desktop. The windows need an
// X display (xvfb-run gives one; without it the test skips); their images go to
// build/ui-screenshots/skipped-files-end-to-end/.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <fstream>
#include <regex>
#include <set>

#include "tests/App/support/FakeNotificationDaemon.h"
#include "tests/EndToEnd/support/PrivateSessionBus.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/EndToEnd/support/WindowScreenshots.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kSkippedTitle = "Unable to sync file.";
constexpr const char* kWindowName = "^Orvane Desktop App$";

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
    orvane_test::grabWindow(window, fs::path(ORVANE_SCREENSHOTS_FOLDER) / "skipped-files-end-to-end", name);
}

class SkippedFilesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        world.addDisplayWithoutOpenGL();
        ASSERT_TRUE(bus.start(world.root() / "run"));
        // The bus's socket file appears when it is bound, a moment before the daemon listens on it.
        (void)waitFor([&] { return (notifications = FakeNotificationDaemon::start(bus.address())) != nullptr; }, kRealProcessTimeout,
                      100ms);
        ASSERT_TRUE(notifications) << "no notification service on the test's bus";
        world.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(world.startCloud());
        auto configuration = fakecloud::FakeCloud::demoCloudConfiguration();
        configuration["excludedExtensions"] = {"pst"};
        world.cloud().setCloudConfiguration(configuration);
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
    }

    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(40000);
        }
    }

    // The drive's skipped files as the application lists them to the command-line service (none when
    // the call fails).
    std::optional<nlohmann::json> listedSkips()
    {
        std::ifstream stream(world.supportFolder() / "ipcPorts.json");
        auto ports = nlohmann::json::parse(stream, nullptr, false);
        if (!ports.is_object())
            return std::nullopt;
        auto client = SyncIPCClient::connect(ports.value("api", ""), ports.value("notifications", ""));
        auto answer = client ? client->call("cli_list_skipped_files", {{"driveName", kLabel}}) : std::nullopt;
        if (!answer || !answer->succeeded || !answer->document.contains("payload"))
            return std::nullopt;
        return answer->document["payload"];
    }

    // The id the notification service gave the first notification with that title (0: none yet).
    std::uint32_t postedWithTitle(const std::string& title) const
    {
        auto posted = notifications->posted();
        for (std::size_t index = 0; index < posted.size(); ++index)
            if (posted[index].summary == title)
                return static_cast<std::uint32_t>(index + 1);
        return 0;
    }

    // Whether the skipped-files screen logged a load listing exactly that many files.
    bool screenListed(int count) const
    {
        const std::regex line("Skipped files screen: entries = " + std::to_string(count) + " \\|");
        return std::regex_search(world.logs(), line);
    }

    // The application's visible windows.
    std::set<std::string> visibleWindows() const
    {
        auto windows = xdotool({"search", "--onlyvisible", "--pid", std::to_string(world.applicationPid())});
        return {windows.begin(), windows.end()};
    }

    // The first window the application shows beyond those it showed before (empty when none came).
    std::string waitForNewWindow(const std::set<std::string>& before) const
    {
        std::string shown;
        (void)eventually(
            [&] {
                for (const auto& window : visibleWindows())
                    if (!before.contains(window))
                        shown = window;
                return !shown.empty();
            },
            30s);
        return shown;
    }

    RealDaemonWorld world;
    PrivateSessionBus bus;
    std::unique_ptr<FakeNotificationDaemon> notifications;
};

}  // namespace

TEST_F(SkippedFilesEndToEnd, AFileOfAnExcludedTypeIsSkippedListedAndShownFromTheNotification)
{
    const fs::path documents = world.mountPoint(kLabel) / "Documents";
    ASSERT_TRUE(writeFile(documents / "Mailbox.pst", "mail archive"));
    ASSERT_TRUE(writeFile(documents / "Notes.txt", "notes"));
    // The file beside it uploads; the excluded one stays on this machine and is listed with its reason.
    EXPECT_TRUE(eventually([&] { return readAll(world.cloudFolder() / "Documents" / "Notes.txt") == "notes"; }));
    std::optional<nlohmann::json> skips;
    ASSERT_TRUE(eventually([&] {
        skips = listedSkips();
        return skips && skips->size() == 1;
    })) << (skips ? skips->dump() : std::string("no answer"));
    EXPECT_EQ(skips->front().value("path", ""), "/Documents/Mailbox.pst") << skips->dump();
    EXPECT_EQ(skips->front().value("reason", ""), "Excluded extension") << skips->dump();
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Mailbox.pst"));
    // The file itself stays readable on the drive.
    EXPECT_EQ(readAll(documents / "Mailbox.pst"), "mail archive");

    // Started again, the application reminds the user of the file that could not sync.
    ASSERT_EQ(world.quitApplication(), 0);
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive again";
    std::uint32_t reminder = 0;
    ASSERT_TRUE(eventually([&] { return (reminder = postedWithTitle(kSkippedTitle)) != 0; }, kRealProcessTimeout))
        << "no skipped-files notification";
    EXPECT_EQ(notifications->posted()[reminder - 1].body, "View skipped files for details.");
    EXPECT_FALSE(screenListed(1));
    // The user clicks it: the skipped-files screen opens and lists the file.
    ASSERT_TRUE(bus.clickNotification(reminder));
    ASSERT_TRUE(eventually([&] { return screenListed(1); }, kRealProcessTimeout)) << "the skipped-files screen did not list the file";

    // The user moves it to the desktop: the row's menu, its last item ("Cancel upload and move to
    // desktop"), then the confirmation's default button, Continue.
    std::string window;
    ASSERT_TRUE(eventually([&] {
        auto windows = xdotool({"search", "--onlyvisible", "--name", kWindowName});
        if (!windows.empty())
            window = windows.front();
        return !window.empty();
    })) << "no main window";
    grabWindow(window, "SkippedFiles-listed");
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", window}));
    auto before = visibleWindows();
    // The row's "..." button, at the reason column's end (the first row, under the "New" section's header).
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", window, "412", "145", "click", "1"}));
    const auto menu = waitForNewWindow(before);
    ASSERT_FALSE(menu.empty()) << "the row's context menu did not open";
    // What shows before the keys: the confirmation may be up before the test looks again.
    before = visibleWindows();
    before.erase(menu);
    ASSERT_TRUE(xdotoolSucceeds({"key", "Up", "Return"}));
    const auto confirmation = waitForNewWindow(before);
    ASSERT_FALSE(confirmation.empty()) << "no confirmation";
    grabWindow(confirmation, "SkippedFiles-confirmation");
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", confirmation}));
    ASSERT_TRUE(xdotoolSucceeds({"key", "Return"}));

    // The real file is on the desktop, in the cancelled uploads' folder under the drive's name, and the
    // drive lists it no more; the cloud never had it.
    const fs::path moved = world.mountPoint(kLabel).parent_path().parent_path() / "Desktop" / "Orvane Cancelled Uploads" / kLabel /
                           "Documents" / "Mailbox.pst";
    EXPECT_TRUE(eventually([&] { return readAll(moved) == "mail archive"; })) << moved;
    EXPECT_TRUE(eventually([&] {
        skips = listedSkips();
        return skips && skips->empty();
    })) << (skips ? skips->dump() : std::string("no answer"));
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Mailbox.pst"));
    // Moved, not copied: the drive holds it no more.
    EXPECT_TRUE(eventually([&] { return !fs::exists(documents / "Mailbox.pst"); })) << "the file stayed on the drive";
    EXPECT_TRUE(eventually([&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(documents, error))
            if (entry.path().filename() == "Mailbox.pst")
                return false;
        return !error;
    })) << "the folder still lists the file";
    grabWindow(window, "SkippedFiles-moved");
    EXPECT_EQ(world.quitApplication(), 0);
}
