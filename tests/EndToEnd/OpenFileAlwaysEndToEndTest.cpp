// A double-clicked Office document on a drive whose domain offers a co-editing integration, with the
// whole product on an X display (xvfb-run gives it): the fake cloud, OrvaneConnect with its real windows,
// the real file-system daemon, and a desktop whose defaults are the stand-in office program and browser.
// The first `gio open` brings up the running application's co-editing dialog; the user ticks the box that
// remembers the choice and confirms: the integration is invoked at the cloud and its page reaches the
// browser. The next `gio open` asks nothing: the remembered "always" invokes the integration at once.
// The drive's co-editing settings follow its integrations as soon as they are fetched: the one default
// becomes the preferred integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/UserInfo/DKUserPreferencesKeyArchiveStorage.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/EndToEnd/support/WindowScreenshots.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/StandInOffice/StandInDesktopEntries.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Plan";
constexpr const char* kDefinitionsPath = "/rest/public/2.0/workgroup_apps/users/7/apps";

// Runs a program to its end (bounded) and answers its exit status and output.
struct Run {
    std::optional<int> status;
    std::string output;
};
Run run(const std::string& program, const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const fs::path& output)
{
    ChildProcess child;
    if (!child.start(program, arguments, environment, output))
        return {std::nullopt, "cannot start " + program};
    Run result;
    result.status = child.waitForExit(60s);
    result.output = readWholeFile(output).value_or("");
    return result;
}

class OpenFileAlwaysEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        fs::create_directories(world.cloudFolder() / "Shared");
        ASSERT_TRUE(writeFileAtomically(world.cloudFolder() / "Shared" / "Plan.docx", std::string("PK\003\004plan")));
        fs::create_directories(control());
        standin::writeEntries(world.root() / "share" / "applications", world.root() / "config" / "mimeapps.list",
                              ORVANE_STANDIN_OFFICE);
        world.addEnvironment("ORVANE_STANDIN_CONTROL=" + control().string());
        world.addDisplayWithoutOpenGL();
        ASSERT_TRUE(world.startCloud());
        // The world's user (id 7) has one co-editing integration for documents.
        world.cloud().setPartnerIntegrations(
            "7", {{"context_menu",
                   {{{"appId", "officeonline"}, {"id", "editDoc"}, {"text", "Edit in Office Online"}, {"extensions", {"docx"}},
                     {"collaboration", true}, {"actionType", "open"}, {"collaborationPriority", 10}}}}});
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(waitFor([&] { return fs::exists(document()); }, kRealProcessTimeout, 100ms));
        // The mounted drive fetched its definitions.
        ASSERT_TRUE(waitFor([&] { return !world.cloud().requestsTo(kDefinitionsPath, "GET").empty(); }, kRealProcessTimeout, 100ms))
            << applicationOutput();
    }

    void TearDown() override { std::ofstream(control() / "release") << "done"; }

    fs::path control() const { return world.root() / "standin"; }
    // The application's output and its open-file log.
    std::string applicationOutput() const
    {
        std::string text = readAll(world.root() / "application.txt");
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(world.supportFolder() / "Logs", error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->path().filename() == "double_click.log")
                text += "\n--- double_click.log\n" + readAll(it->path());
        return text;
    }
    fs::path document() { return world.mountPoint(kLabel) / "Shared" / "Plan.docx"; }

    std::vector<std::string> desktopEnvironment() const
    {
        std::vector<std::string> environment = {"HOME=" + (world.root() / "home").string(),
                                                "XDG_CONFIG_HOME=" + (world.root() / "config").string(),
                                                "XDG_DATA_HOME=" + (world.root() / "share").string(),
                                                "XDG_RUNTIME_DIR=" + (world.root() / "run").string(),
                                                "ORVANE_DATA_HOME=" + (world.root() / "data").string(),
                                                "ORVANE_STANDIN_CONTROL=" + control().string(),
                                                "PATH=/usr/local/bin:/usr/bin:/bin"};
        for (const char* inherited : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(inherited))
                environment.push_back(std::string(inherited) + "=" + value);
        return environment;
    }

    void open()
    {
        auto opened = run("/usr/bin/gio", {"open", document().string()}, desktopEnvironment(), world.root() / "gio-open.txt");
        EXPECT_EQ(opened.status, 0) << opened.output;
    }

    // The visible windows titled with the company's name (the co-editing dialog's title).
    std::vector<std::string> dialogWindows()
    {
        auto found = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Orvane$"}, desktopEnvironment(),
                         world.root() / "xdotool-search.txt");
        std::vector<std::string> windows;
        std::istringstream lines(found.output);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                windows.push_back(line);
        return windows;
    }

    // The stored co-editing settings of the world's account (its one entry), or null.
    nlohmann::json storedCollaborationSettings() const
    {
        DKUserPreferences preferences(std::make_shared<DKUserPreferencesKeyArchiveStorage>(world.supportFolder() / "preferences.plist"),
                                      nullptr, "");
        preferences.read();
        auto dictionary = preferences.preferences();
        auto all = dictionary.contains("collaborationSettings") ? dictionary["collaborationSettings"] : nlohmann::json();
        if (!all.is_object() || all.size() != 1)
            return nullptr;
        return all.begin().value();
    }
    // The option stored for Word (0: ask, 1: always, 2: never), or -1.
    int storedWordOption() const
    {
        auto settings = storedCollaborationSettings();
        if (!settings.is_object() || !settings.contains("collaborationOptions") || !settings["collaborationOptions"].is_array())
            return -1;
        const auto& pairs = settings["collaborationOptions"];
        int option = -1;
        for (std::size_t index = 0; index + 1 < pairs.size(); index += 2)
            if (pairs[index] == 0 && pairs[index + 1].is_number_integer())
                option = pairs[index + 1].get<int>();
        return option;
    }

    std::string browserAddresses() const { return readWholeFile(control() / "browser").value_or(""); }

    RealDaemonWorld world;
};

}  // namespace

TEST_F(OpenFileAlwaysEndToEnd, TheChoiceRememberedInTheDialogIsAppliedWithoutAskingTheNextTime)
{
    // The fetched integrations named the drive's preferred integration; the choice is still asked.
    ASSERT_TRUE(waitFor([&] { return storedCollaborationSettings().value("preferredIntegration", "") == "officeonline"; },
                        kRealProcessTimeout, 100ms))
        << storedCollaborationSettings().dump() << "\n" << applicationOutput();
    EXPECT_NE(storedWordOption(), 1);

    const auto before = dialogWindows();  // the application's own windows of that title, if any
    auto newWindows = [&] {
        std::vector<std::string> added;
        for (const auto& window : dialogWindows())
            if (std::find(before.begin(), before.end(), window) == before.end())
                added.push_back(window);
        return added;
    };
    open();
    std::vector<std::string> windows;
    ASSERT_TRUE(waitFor([&] { return !(windows = newWindows()).empty(); }, kRealProcessTimeout, 200ms))
        << "no co-editing dialog\n" << applicationOutput();
    EXPECT_TRUE(world.cloud().partnerInvocations().empty()) << "the dialog asks first";

    // The dialog takes the keyboard once it is drawn: the check box (first in the focus chain) is ticked,
    // then the confirming button (after the cancel button) is pressed.
    const auto dialog = windows.back();
    ASSERT_TRUE(waitForSettledWindow([&]() -> std::optional<std::string> { return dialog; }, [](const QImage&) { return true; },
                                     kRealProcessTimeout))
        << "the co-editing dialog was never drawn\n" << applicationOutput();
    auto keys = run("/usr/bin/xdotool", {"windowfocus", "--sync", dialog, "key", "space", "Tab", "Tab", "space"},
                    desktopEnvironment(), world.root() / "xdotool-keys.txt");
    ASSERT_EQ(keys.status, 0) << keys.output;
    ASSERT_TRUE(waitFor([&] { return world.cloud().partnerInvocations().size() == 1; }, kRealProcessTimeout, 100ms))
        << applicationOutput();
    auto body = world.cloud().partnerInvocations()[0]["body"];
    EXPECT_EQ(body["integrationId"], "editDoc");
    EXPECT_EQ(body["files"].size(), 1u) << body.dump();
    ASSERT_TRUE(waitFor([&] { return !browserAddresses().empty(); }, kRealProcessTimeout, 100ms)) << applicationOutput();
    EXPECT_TRUE(browserAddresses().starts_with(world.cloud().baseURL() + "/apps/officeonline/open?integration=editDoc"))
        << browserAddresses();
    EXPECT_TRUE(readWholeFile(control() / "holding").value_or("").empty()) << "the office program was not asked";
    ASSERT_TRUE(waitFor([&] { return newWindows().empty(); }, kRealProcessTimeout, 100ms)) << "the dialog closed";
    EXPECT_TRUE(waitFor([&] { return storedWordOption() == 1; }, kRealProcessTimeout, 100ms)) << storedCollaborationSettings().dump();

    // The next open asks nothing: the integration is invoked again at once.
    open();
    ASSERT_TRUE(waitFor([&] { return world.cloud().partnerInvocations().size() == 2; }, kRealProcessTimeout, 100ms))
        << applicationOutput();
    EXPECT_TRUE(newWindows().empty()) << "the remembered choice was asked again";
    ASSERT_TRUE(waitFor([&] {
        std::istringstream lines(browserAddresses());
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += !line.empty();
        return count == 2;
    }, kRealProcessTimeout, 100ms))
        << browserAddresses();
    EXPECT_TRUE(readWholeFile(control() / "holding").value_or("").empty()) << "the office program was not asked";
}
