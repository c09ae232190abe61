// A skipped file the way a user meets it, with real processes: the fake cloud's configuration excludes a
// file type, a file of that type written on the drive through the real OrvaneDriveFS mount is kept from
// the cloud by the drive's upload rules (while a file beside it uploads), and OrvaneConnect lists it among
// the drive's skipped files with its reason. Started again, the application tells the user through the
// notification service of the session bus (a fake one on a private bus of the test) that a file could not
// sync; a click on that notification opens the skipped-files screen, which lists the file. The windows
// need an X display (xvfb-run gives one; without it the test skips).
#include <gtest/gtest.h>


#include <fstream>
#include <regex>

#include "tests/App/support/FakeNotificationDaemon.h"
#include "tests/EndToEnd/support/PrivateSessionBus.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"
#include "tests/support/ChildProcesses.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kSkippedTitle = "Unable to sync file.";

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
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
        ASSERT_TRUE(world.seedSilentStart());
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.addDrive(kLabel));
        ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    }

    void TearDown() override
    {
        if (HasFailure()) {
            auto logs = world.logs();
            constexpr size_t kShown = 40000;
            std::cerr << "--- logs (end) ---\n" << (logs.size() > kShown ? logs.substr(logs.size() - kShown) : logs) << "\n";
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
    EXPECT_TRUE(eventually([&] { return screenListed(1); }, kRealProcessTimeout)) << "the skipped-files screen did not list the file";
    EXPECT_EQ(world.quitApplication(), 0);
}
