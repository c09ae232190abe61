#include "App/Installation/OVInstallationAutostartValidator.h"

#include <sys/stat.h>

#include "App/System/OVLaunchHelperSwitcher.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"

OVInstallationAutostartValidator::OVInstallationAutostartValidator(std::optional<std::filesystem::path> autostartFolder)
    : m_autostartFolder(std::move(autostartFolder))
{
}

bool OVInstallationAutostartValidator::validate(const OVInstallationContext& context,
                                                OVInstallationValidatorCommandsCollector&)
{
    if (context.bundlePath.empty())
        return true;
    auto helper = context.program(InstalledProgram::launcherHelper);
    OVLaunchHelperSwitcher switcher(nullptr, m_autostartFolder, helper);
    auto path = switcher.entryPath();
    struct stat status {};
    if (path.empty() || ::lstat(path.c_str(), &status) != 0)
        return true;  // launch at login is off
    if (S_ISREG(status.st_mode)) {
        auto entry = readWholeFile(path);
        auto program = entry ? OVLaunchHelperSwitcher::entryProgram(*entry) : std::nullopt;
        if (program && *program == helper)
            return true;
    }
    // A moved program, an unreadable entry or a link planted at its place: the entry is written anew.
    Logger::sharedLogger()->info("Autostart entry starts another program; rewriting it", {{"path", path.string()}});
    switcher.setLauncherHelperEnabled(true);
    return true;
}
