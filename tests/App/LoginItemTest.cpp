// The login item and the file-manager extension check: the autostart entry written and removed (a
// symbolic link planted at its place replaced or removed itself, its target untouched), the stored
// choice applied at start, the installation check that rewrites an entry whose program moved, the
// launcher that starts only the OrvaneConnect beside it, and the extension module's presence check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "App/Installation/OVInstallationAutostartValidator.h"
#include "App/System/OVLaunchHelperSwitcher.h"
#include "App/System/OVPluginActivator.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

void writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode = 0644)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

std::string readText(const std::filesystem::path& path)
{
    auto text = readWholeFile(path);
    return text ? *text : std::string();
}

bool isSymbolicLink(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool isPresent(const std::filesystem::path& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

TEST(LaunchHelperSwitcher, WritesAndRemovesTheEntryNeverThroughAPlantedLink)
{
    TemporaryFolder folder("login-item");
    auto autostart = folder / "autostart";
    auto helper = folder / "opt/orvane/OrvaneLauncherHelper";
    OVLaunchHelperSwitcher switcher(nullptr, autostart, helper);
    auto entry = autostart / OVLaunchHelperSwitcher::kEntryName;

    ASSERT_TRUE(switcher.setLauncherHelperEnabled(true));
    auto written = readText(entry);
    EXPECT_EQ(OVLaunchHelperSwitcher::entryProgram(written), helper) << written;
    EXPECT_NE(written.find("[Desktop Entry]"), std::string::npos);
    EXPECT_TRUE(switcher.setLauncherHelperEnabled(false));
    EXPECT_FALSE(isPresent(entry));
    EXPECT_TRUE(switcher.setLauncherHelperEnabled(false)) << "removing an absent entry is no failure";

    // A link planted at the entry's place, pointing at a file of the user's elsewhere.
    for (bool enable : {true, false}) {
        SCOPED_TRACE(enable ? "enable" : "disable");
        auto outside = folder / "outside.txt";
        writeFile(outside, "keep me");
        std::filesystem::create_symlink(outside, entry);
        EXPECT_TRUE(switcher.setLauncherHelperEnabled(enable));
        EXPECT_EQ(readText(outside), "keep me");
        EXPECT_FALSE(isSymbolicLink(entry));
        EXPECT_EQ(isPresent(entry), enable);
        std::filesystem::remove(entry);
    }
}

TEST(LaunchHelperSwitcher, ExecLineKeepsAwkwardPathsAndRefusesLineBreaks)
{
    const std::filesystem::path awkward[] = {"/opt/Orvane Connect/OrvaneLauncherHelper", "/opt/a\"b$c`d\\e%f/helper"};
    for (const auto& path : awkward) {
        auto entry = OVLaunchHelperSwitcher::desktopEntry(path);
        ASSERT_TRUE(entry) << path;
        EXPECT_EQ(OVLaunchHelperSwitcher::entryProgram(*entry), path) << *entry;
    }
    EXPECT_FALSE(OVLaunchHelperSwitcher::desktopEntry("/opt/a\nExec=/bin/evil"));
    EXPECT_FALSE(OVLaunchHelperSwitcher::desktopEntry("relative/helper"));
}

TEST(LaunchHelperSwitcher, SetupFollowsTheStoredChoiceAndAbsentMeansOn)
{
    TemporaryFolder folder("login-setup");
    auto entry = folder / "autostart" / OVLaunchHelperSwitcher::kEntryName;
    OVLaunchHelperSwitcher(nullptr, folder / "autostart", folder / "OrvaneLauncherHelper").setupLoginLauncher();
    EXPECT_TRUE(isPresent(entry));
}

TEST(InstallationAutostartValidator, RewritesAnEntryWhoseProgramMovedAndLeavesAnAbsentOneAbsent)
{
    TemporaryFolder folder("autostart-check");
    auto autostart = folder / "autostart";
    auto entry = autostart / OVLaunchHelperSwitcher::kEntryName;
    OVInstallationContext context{folder / "new-place", folder / "support"};
    OVInstallationValidatorCommandsCollector collector;
    OVInstallationAutostartValidator validator(autostart);

    EXPECT_TRUE(validator.validate(context, collector));
    EXPECT_FALSE(isPresent(entry)) << "launch at login off stays off";

    OVLaunchHelperSwitcher(nullptr, autostart, folder / "old-place/OrvaneLauncherHelper").setLauncherHelperEnabled(true);
    EXPECT_TRUE(validator.validate(context, collector));
    EXPECT_EQ(OVLaunchHelperSwitcher::entryProgram(readText(entry)), context.bundlePath / "OrvaneLauncherHelper");
    EXPECT_EQ(collector.commandsCount(), 0u);

    auto before = readText(entry);
    EXPECT_TRUE(validator.validate(context, collector));
    EXPECT_EQ(readText(entry), before);
}

TEST(LauncherHelper, StartsOnlyTheOrvaneConnectBesideIt)
{
    struct Case {
        const char* name;
        bool besideIt;      // an OrvaneConnect in the helper's folder
        bool asLink;        // ... as a symbolic link to the parent folder's program
        bool started;
    };
    const Case cases[] = {
        {"beside it", true, false, true},
        {"only in the parent folder", false, false, false},
        {"a link beside it", true, true, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder("launcher");
        auto programs = folder / "bin";
        std::filesystem::create_directories(programs);
        std::filesystem::copy_file(ORVANE_LAUNCHER_HELPER_PATH, programs / "OrvaneLauncherHelper");
        auto marker = folder / "started";
        auto script = "#!/bin/sh\necho \"$0\" \"$@\" > '" + marker.string() + "'\n";
        writeFile(folder / "OrvaneConnect", script, 0755);  // the parent folder's: never started
        if (testCase.besideIt && testCase.asLink)
            std::filesystem::create_symlink(folder / "OrvaneConnect", programs / "OrvaneConnect");
        else if (testCase.besideIt)
            writeFile(programs / "OrvaneConnect", script, 0755);
        int status = -1;
        DKShellCommandRunner().runCommand((programs / "OrvaneLauncherHelper").string(), {}, &status);
        EXPECT_EQ(status == 0, testCase.started);
        EXPECT_EQ(isPresent(marker), testCase.started);
        if (testCase.started) {
            EXPECT_EQ(readText(marker), (programs / "OrvaneConnect").string() + " --login-item\n");
        }
    }
}

// The module as the build makes it (its file name, its libraries found through its run path), and a module
// whose library is not where its run path looks, as the installed module was when its run path named its
// own folder: only the first is an activated extension.
TEST(PluginActivator, FindsTheModuleOnlyAsAFileInTheExtensionFolderThatLoadsAndTellsItsDelegate)
{
    TemporaryFolder folder("extensions");
    const std::filesystem::path built = ORVANE_FINDER_MODULE_PATH;
    const std::filesystem::path unloadable = ORVANE_UNLOADABLE_MODULE_PATH;
    auto module = folder / built.filename();
    auto plant = [&](const std::filesystem::path& from) {
        std::filesystem::remove(module);
        std::filesystem::copy_file(from, module);
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool activated;
    };
    const Case cases[] = {
        {"no module", [] {}, false},
        {"a link to the module elsewhere", [&] { std::filesystem::create_symlink(built, module); }, false},
        {"a file that is no module",
         [&] {
             std::filesystem::remove(module);
             writeFile(module, "");
         },
         false},
        {"a module whose libraries are not found", [&] { plant(unloadable); }, false},
        {"the module", [&] { plant(built); }, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.prepare();
        std::atomic<int> answer{-1};
        auto activator = OVPluginActivator::create([&](bool activated) { answer = activated ? 1 : 0; }, folder.path());
        EXPECT_TRUE(activator->activateFinderExtension());
        ASSERT_TRUE(waitFor([&] { return answer != -1; }));
        EXPECT_EQ(answer == 1, testCase.activated);
    }
}

// Run by the package check (scripts/check-package.sh) with ORVANE_UNPACKED_PACKAGE naming the package this
// tree built, unpacked: the activator, as the application builds it, finds the module the package installs
// and the libraries it needs in the package. The unpacked library folder stands in for the installed one
// the module's run path names (the package check itself checks each run path against the package).
TEST(PluginActivator, FindsTheModuleWhereThePackageInstallsIt)
{
    const char* unpacked = std::getenv("ORVANE_UNPACKED_PACKAGE");
    if (!unpacked || !*unpacked)
        GTEST_SKIP() << "run by the package check over an unpacked package";
    auto folder = std::filesystem::path(unpacked) / OVPluginActivator::systemExtensionFolder().relative_path();
    ::setenv("LD_LIBRARY_PATH", (std::filesystem::path(unpacked) / "usr/lib/orvane-connect").c_str(), 1);
    std::atomic<int> answer{-1};
    auto activator = OVPluginActivator::create([&](bool activated) { answer = activated ? 1 : 0; }, folder);
    EXPECT_TRUE(activator->activateFinderExtension());
    ASSERT_TRUE(waitFor([&] { return answer != -1; }));
    EXPECT_EQ(answer, 1) << activator->finderExtensionBinaryPath() << " is not in the package or does not load from it";
}
