// Checks the installation before the application loop starts and repairs it: every validator runs, the
// repairs they queued run in order, and the answer says whether the application may start.
#pragma once

#include <memory>
#include <vector>

#include "App/Installation/OVInstallationValidatorProtocol.h"

// Owner: main(). Main thread, before the application loop.
class OVInstallationValidator {
public:
    explicit OVInstallationValidator(std::vector<std::unique_ptr<OVInstallationValidatorProtocol>> validators,
                                     OVInstallationContext context = OVInstallationContext::current());
    // The validators of this platform, in order.
    static std::unique_ptr<OVInstallationValidator> standardValidator();

    // True when the application may start: every validator agreed and the queued repairs succeeded.
    // Failures are logged ("Error while trying to fix installation: %@").
    bool validate();

private:
    // Set once in the constructor.
    const std::vector<std::unique_ptr<OVInstallationValidatorProtocol>> m_validators;
    const OVInstallationContext m_context;
};
