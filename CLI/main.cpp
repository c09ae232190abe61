// orvanecli: steers the running application from a shell. Start-up sets up logging, reads the ports
// files, creates the one command executor and the command tree, then runs one command (or prints the
// tree help) and ends: 0 after a successful command, 1 after any failure or the tree help.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "CLI/Commands/CommandGroups.h"
#include "CLI/Commands/CommandRun.h"
#include "CLI/Comunication/OrvaneDriveClientBuilder.h"
#include "CLI/Input/LocalFolders.h"
#include "CLI/Output/TerminalColors.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {

// Ends the process at once, after the queued log records are written (a call still in flight, such as
// the reply to a call whose status already came, is not waited for).
[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    DKLogger::sharedInstance()->flush();
    Logger::sharedLogger()->flush();
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);

    OrvaneDriveClientBuilder::setupLogger();
    IPCLocations locations = IPCLocations::fromEnvironment();
    OrvaneDriveClientBuilder builder(locations, arguments);
    auto proxy = builder.build();
    auto runningApplications = std::make_shared<RunningApplicationsProvider>(
        ApplicationSupportPaths::path().value_or(std::filesystem::path()), builder.ipcConfigFilePaths().front());
    CLICommandsExecutor executor(proxy, runningApplications);

    int exitStatus = 1;
    TreeGroup::ActionRunner runner = [&exitStatus](const TreeGroup::Action& action) {
        auto outcome = action();
        exitStatus = outcome ? CommandRun::printResult(*outcome) : CommandRun::reportFailure(outcome.error());
    };
    CommandContext context{executor, LocalFolders::homeFolder()};
    CLI::App app;
    TreeGroup root(app, runner);
    CommandGroups::buildRoot(root, context, runner);

    std::vector<std::string> words(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (const TreeGroup* level = root.helpLevel(words)) {
        StderrOutputStream::write(level->helpDescription(arguments, TerminalColors::colorsEnabled()) + "\n");
        finish(1);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        // The parser's own help (--help) is a success; every usage error ends with a failure status.
        finish(error.get_exit_code() == 0 ? 0 : (status == 0 ? 1 : status));
    }
    finish(exitStatus);
}
