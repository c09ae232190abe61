// The programs the installation's repairs write into the user's home, found where this installation has
// them: the command-line tool's link in ~/.local/bin, the autostart entry's helper and the uninstaller's
// link, for the package's one folder and for a build tree (each program in the build folder of its
// sources), and for this build itself. The login item starts the OrvaneConnect of its own installation.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "App/CommandLineToolInstaller/CommandLineToolInstaller.h"
#include "App/Installation/OVInstallationAutostartValidator.h"
#include "App/Installation/OVInstallationUninstallerLinkValidator.h"
#include "App/Installation/OVInstallationValidator.h"
#include "App/System/OVLaunchHelperSwitcher.h"
#include "Common/Installation/ProgramLocations.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& text, mode_t mode = 0755)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
}

std::string readText(const fs::path& path)
{
    auto text = readWholeFile(path);
    return text ? *text : std::string();
}

constexpr InstalledProgram kRepairedPrograms[] = {InstalledProgram::commandLineTool, InstalledProgram::launcherHelper,
                                                  InstalledProgram::uninstaller};

// An installation laid out in `top`: the package's one folder, or a build tree.
enum class Layout { package, buildTree };

fs::path placeOf(Layout layout, const fs::path& top, InstalledProgram program)
{
    return layout == Layout::package ? top / ProgramLocations::fileName(program)
                                     : top / ProgramLocations::buildFolder(program) / ProgramLocations::fileName(program);
}

void lay(Layout layout, const fs::path& top)
{
    if (layout == Layout::buildTree)
        writeFile(top / ProgramLocations::kBuildTreeMarker, "", 0644);
    for (auto program : {InstalledProgram::application, InstalledProgram::commandLineTool, InstalledProgram::launcherHelper,
                         InstalledProgram::uninstaller})
        writeFile(placeOf(layout, top, program), "#!/bin/sh\n");
}

}  // namespace

// The repairs as the application runs them at start, in a fresh home, over each layout: every entry names
// a program that is there.
TEST(InstallationPrograms, TheRepairsNameTheProgramsWhereTheInstallationHasThem)
{
    for (auto layout : {Layout::package, Layout::buildTree}) {
        SCOPED_TRACE(layout == Layout::package ? "package" : "build tree");
        TemporaryFolder folder("installation");
        const auto top = folder / "installed";
        lay(layout, top);
        const auto application = placeOf(layout, top, InstalledProgram::application);
        const auto home = folder / "home";

        CommandLineToolInstaller tool(home / ".local/bin", application);
        tool.installCommandLineTool();
        EXPECT_EQ(fs::read_symlink(tool.linkPath()), placeOf(layout, top, InstalledProgram::commandLineTool));

        OVInstallationContext context{application.parent_path(), home / "support"};
        fs::create_directories(context.applicationSupportPath);
        const auto autostart = home / ".config/autostart";
        OVLaunchHelperSwitcher(nullptr, autostart, folder / "elsewhere/OrvaneLauncherHelper").setLauncherHelperEnabled(true);
        std::vector<std::unique_ptr<OVInstallationValidatorProtocol>> validators;
        validators.push_back(std::make_unique<OVInstallationUninstallerLinkValidator>());
        validators.push_back(std::make_unique<OVInstallationAutostartValidator>(autostart));
        EXPECT_TRUE(OVInstallationValidator(std::move(validators), context).validate());
        EXPECT_EQ(OVLaunchHelperSwitcher::entryProgram(readText(autostart / OVLaunchHelperSwitcher::kEntryName)),
                  placeOf(layout, top, InstalledProgram::launcherHelper));
        EXPECT_EQ(fs::read_symlink(context.applicationSupportPath / OVInstallationUninstallerLinkValidator::kLinkName),
                  placeOf(layout, top, InstalledProgram::uninstaller));
    }
}

// A folder that only looks like a build folder (no CMakeCache.txt above it), or a build tree without the
// program, gives the package's place beside the application: nothing outside the installation is named.
TEST(InstallationPrograms, ABuildFolderCountsOnlyInABuildTreeThatHasTheProgram)
{
    TemporaryFolder folder("installation");
    const auto top = folder / "tree";
    lay(Layout::buildTree, top);
    const auto application = placeOf(Layout::buildTree, top, InstalledProgram::application);
    fs::remove(top / ProgramLocations::kBuildTreeMarker);
    for (auto program : kRepairedPrograms)
        EXPECT_EQ(ProgramLocations::of(program, InstalledProgram::application, application),
                  application.parent_path() / ProgramLocations::fileName(program));

    writeFile(top / ProgramLocations::kBuildTreeMarker, "", 0644);
    fs::remove(placeOf(Layout::buildTree, top, InstalledProgram::uninstaller));
    EXPECT_EQ(ProgramLocations::of(InstalledProgram::uninstaller, InstalledProgram::application, application),
              application.parent_path() / "OrvaneUninstaller");
    // The application found from the helper of another folder of the same name elsewhere: none.
    EXPECT_FALSE(ProgramLocations::buildTreeTop(folder / "other/LauncherHelper", InstalledProgram::launcherHelper));
    EXPECT_TRUE(ProgramLocations::of(InstalledProgram::commandLineTool, InstalledProgram::application, "App/OrvaneConnect").empty());
}

// This build's own tree: from the application as built, each repaired program is the one its target built.
TEST(InstallationPrograms, ThisBuildsProgramsAreFoundFromItsApplication)
{
    const fs::path application = ORVANE_CONNECT_PATH;
    EXPECT_EQ(ProgramLocations::of(InstalledProgram::commandLineTool, InstalledProgram::application, application),
              fs::path(ORVANECLI_PATH));
    EXPECT_EQ(ProgramLocations::of(InstalledProgram::launcherHelper, InstalledProgram::application, application),
              fs::path(ORVANE_LAUNCHER_HELPER_PATH));
#ifdef ORVANE_UNINSTALLER_PATH
    EXPECT_EQ(ProgramLocations::of(InstalledProgram::uninstaller, InstalledProgram::application, application),
              fs::path(ORVANE_UNINSTALLER_PATH));
#endif
    EXPECT_EQ(ProgramLocations::of(InstalledProgram::application, InstalledProgram::launcherHelper, ORVANE_LAUNCHER_HELPER_PATH),
              application);
}

// The login item of a build tree starts the build's OrvaneConnect, as the package's starts the one beside it.
TEST(InstallationPrograms, TheLoginItemOfABuildTreeStartsTheBuildsApplication)
{
    for (auto layout : {Layout::package, Layout::buildTree}) {
        SCOPED_TRACE(layout == Layout::package ? "package" : "build tree");
        TemporaryFolder folder("launcher");
        const auto top = folder / "installed";
        lay(layout, top);
        const auto marker = folder / "started";
        const auto application = placeOf(layout, top, InstalledProgram::application);
        writeFile(application, "#!/bin/sh\necho \"$0\" > '" + marker.string() + "'\n");
        const auto helper = placeOf(layout, top, InstalledProgram::launcherHelper);
        fs::remove(helper);
        fs::copy_file(ORVANE_LAUNCHER_HELPER_PATH, helper);
        int status = -1;
        DKShellCommandRunner().runCommand(helper.string(), {}, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(readText(marker), application.string() + "\n");
    }
}
