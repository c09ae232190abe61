#include "App/Installation/OVInstallationValidator.h"

#include "App/Installation/OVInstallationAutostartValidator.h"
#include "App/Installation/OVInstallationURLSchemeValidator.h"
#include "App/Installation/OVInstallationUninstallerLinkValidator.h"
#include "Common/Logger/Logger.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

OVInstallationContext OVInstallationContext::current()
{
    OVInstallationContext context;
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        context.bundlePath = program.parent_path();
    if (auto support = ApplicationSupportPaths::path())
        context.applicationSupportPath = *support / ApplicationSupportPaths::kSupportFolderName;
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
    validators.push_back(std::make_unique<OVInstallationAutostartValidator>());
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
