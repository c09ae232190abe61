// Makes sure the application-support folder holds the link "OrvaneConnect Uninstaller" to the installed
// uninstaller program, so the user finds it beside the application's data. It never asks for a relaunch.
#pragma once

#include "App/Installation/OVInstallationValidatorProtocol.h"

// Stateless.
class OVInstallationUninstallerLinkValidator : public OVInstallationValidatorProtocol {
public:
    static constexpr const char* kLinkName = "OrvaneConnect Uninstaller";
    static constexpr const char* kUninstallerProgram = "OrvaneUninstaller";

    // Queues "ln -s <uninstaller> <support>/OrvaneConnect Uninstaller" (the installation's OrvaneUninstaller:
    // OVInstallationContext::program) when the support folder
    // exists, the uninstaller is installed and nothing is at the link's place. Always true.
    bool validate(const OVInstallationContext& context, OVInstallationValidatorCommandsCollector& collector) override;
};
