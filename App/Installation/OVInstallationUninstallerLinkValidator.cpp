#include "App/Installation/OVInstallationUninstallerLinkValidator.h"

#include "Platform/Paths/ApplicationSupportPaths.h"

bool OVInstallationUninstallerLinkValidator::validate(const OVInstallationContext& context,
                                                      OVInstallationValidatorCommandsCollector& collector)
{
    auto uninstaller = context.program(InstalledProgram::uninstaller);
    auto link = context.applicationSupportPath / kLinkName;
    if (!ApplicationSupportPaths::folderExists(context.applicationSupportPath) || context.bundlePath.empty())
        return true;
    std::error_code error;
    if (!std::filesystem::is_regular_file(uninstaller, error) || ApplicationSupportPaths::itemExists(link))
        return true;
    collector.appendCommand({"/bin/ln", {"-s", uninstaller.string(), link.string()}, false});
    return true;
}
