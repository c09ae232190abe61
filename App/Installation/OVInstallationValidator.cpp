#include "App/Installation/OVInstallationValidator.h"

#include "App/Installation/OVInstallationURLSchemeValidator.h"
#include "App/Installation/OVInstallationUninstallerLinkValidator.h"
#include "Common/Logger/Logger.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// An absolute path from the environment variable, else the home folder joined with the fallback.
std::filesystem::path xdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        const passwd* account = ::getpwuid(::getuid());
        home = account ? account->pw_dir : nullptr;
    }
    if (!home || *home != '/')
        return {};
    return std::filesystem::path(home) / fallbackBelowHome;
}

}  // namespace

OVInstallationContext OVInstallationContext::current()
{
    OVInstallationContext context;
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        context.bundlePath = program.parent_path();
    if (auto support = ApplicationSupportPaths::path())
        context.applicationSupportPath = *support / ApplicationSupportPaths::kSupportFolderName;
    if (auto data = xdgFolder("XDG_DATA_HOME", ".local/share"); !data.empty())
        context.applicationsFolder = data / "applications";
    if (auto config = xdgFolder("XDG_CONFIG_HOME", ".config"); !config.empty())
        context.mimeAppsListPath = config / "mimeapps.list";
    return context;
}

OVInstallationValidator::OVInstallationValidator(std::vector<std::unique_ptr<OVInstallationValidatorProtocol>> validators,
                                                 OVInstallationContext context)
    : m_validators(std::move(validators)), m_context(std::move(context))
{
}

std::unique_ptr<OVInstallationValidator> OVInstallationValidator::standardValidator()
{
    // A program folder carries no per-language resources or old product name to repair here; the
    // uninstaller link and the URL schemes' desktop entry are the checks this installation needs.
    std::vector<std::unique_ptr<OVInstallationValidatorProtocol>> validators;
    validators.push_back(std::make_unique<OVInstallationUninstallerLinkValidator>());
    validators.push_back(std::make_unique<OVInstallationURLSchemeValidator>());
    return std::make_unique<OVInstallationValidator>(std::move(validators));
}

bool OVInstallationValidator::validate()
{
    OVInstallationValidatorCommandsCollector collector;
    bool allValid = true;
    for (const auto& validator : m_validators)
        allValid = validator->validate(m_context, collector) && allValid;
    if (collector.commandsCount() == 0)
        return true;
    auto executed = collector.execute();
    if (!executed) {
        Logger::sharedLogger()->error("Error while trying to fix installation: %@",
                                      {{"error", executed.error().userInfo.value("output", executed.error().message)}});
        return false;
    }
    return allValid;
}
