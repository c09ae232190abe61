// Double-clicked Office documents with the whole product: the fake cloud, OrvaneConnect and the real
// file-system daemon in a private home whose desktop (XDG folders, mimeapps.list) has the stand-in office
// program as the Office types' default. The application takes the types over at start; `gio open` of a
// document on the mount reaches it (a second start forwarding the file's URL) and it hands the document
// to the stand-in, which holds it open for writing; `orvanecli settings double-click disable` gives the
// types back to the stand-in.
#include <gtest/gtest.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/StandInOffice/StandInDesktopEntries.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Plan";
constexpr const char* kOwnEntry = "com.orvane.OrvaneConnect.desktop";
constexpr const char* kWordType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// The default of a type in the [Default Applications] section.
std::string defaultOf(const fs::path& mimeApps, const std::string& type)
{
    auto list = readWholeFile(mimeApps).value_or("");
    auto at = list.find("[Default Applications]");
    if (at == std::string::npos)
        return {};
    auto line = list.find("\n" + type + "=", at);
    if (line == std::string::npos)
        return {};
    auto start = line + type.size() + 2;
    auto value = list.substr(start, list.find('\n', start) - start);
    return value.substr(0, value.find(';'));
}

}  // namespace

TEST(OpenFileEndToEnd, GioOpenReachesTheApplicationWhichHandsTheDocumentToTheOfficeProgram)
{
    RealDaemonWorld world;
    fs::create_directories(world.cloudFolder() / "Shared");
    ASSERT_TRUE(writeFileAtomically(world.cloudFolder() / "Shared" / "Plan.docx", std::string("PK\003\004plan")));
    auto control = world.root() / "standin";
    fs::create_directories(control);
    auto applications = world.root() / "share" / "applications";
    auto mimeApps = world.root() / "config" / "mimeapps.list";
    standin::writeEntries(applications, mimeApps, ORVANE_STANDIN_OFFICE);
    world.addEnvironment("ORVANE_STANDIN_CONTROL=" + control.string());
    struct Release {
        fs::path file;
        ~Release() { std::ofstream(file) << "done"; }  // the stand-in lets go whatever happens
    } release{control / "release"};

    ASSERT_TRUE(world.startCloud());
    ASSERT_TRUE(world.startApplication());
    // At start the application became the default of the Office types.
    EXPECT_TRUE(waitFor([&] { return defaultOf(mimeApps, kWordType) == kOwnEntry; }, kRealProcessTimeout, 100ms))
        << readWholeFile(mimeApps).value_or("");
    ASSERT_TRUE(world.addDrive(kLabel));
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "no daemon mounted the drive";
    auto document = world.mountPoint(kLabel) / "Shared" / "Plan.docx";
    ASSERT_TRUE(waitFor([&] { return fs::exists(document); }, kRealProcessTimeout, 100ms));

    std::vector<std::string> environment = {"HOME=" + (world.root() / "home").string(),
                                            "XDG_CONFIG_HOME=" + (world.root() / "config").string(),
                                            "XDG_DATA_HOME=" + (world.root() / "share").string(),
                                            "XDG_RUNTIME_DIR=" + (world.root() / "run").string(),
                                            "ORVANE_DATA_HOME=" + (world.root() / "data").string(),
                                            "ORVANE_STANDIN_CONTROL=" + control.string(),
                                            "PATH=/usr/local/bin:/usr/bin:/bin"};
    for (const char* inherited : {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(inherited))
            environment.push_back(std::string(inherited) + "=" + value);
    ChildProcess open;
    ASSERT_TRUE(open.start("/usr/bin/gio", {"open", document.string()}, environment, world.root() / "gio-open.txt"));
    EXPECT_EQ(open.waitForExit(60s), 0) << readWholeFile(world.root() / "gio-open.txt").value_or("");

    // The application (not the desktop) handed the document on: the stand-in holds it open for writing.
    EXPECT_TRUE(waitFor([&] { return readWholeFile(control / "holding").value_or("").find(document.string()) != std::string::npos; },
                        kRealProcessTimeout, 100ms))
        << readWholeFile(world.root() / "gio-open.txt").value_or("") << "\n"
        << readWholeFile(world.root() / "share" / "applications" / kOwnEntry).value_or("") << "\n"
        << readWholeFile(mimeApps).value_or("");

    auto disable = world.runTool({"settings", "double-click", "disable"});
    EXPECT_EQ(disable.status, 0) << disable.output;
    for (const char* type : standin::kOfficeTypeList)
        EXPECT_EQ(defaultOf(mimeApps, type), standin::kOfficeEntry) << type;
}
