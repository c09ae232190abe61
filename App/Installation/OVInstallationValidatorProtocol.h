// One check of the installation: it may queue repairs in the collector.
#pragma once

#include "App/Installation/OVInstallationContext.h"
#include "App/Installation/OVInstallationValidatorCommandsCollector.h"

class OVInstallationValidatorProtocol {
public:
    virtual ~OVInstallationValidatorProtocol() = default;
    // True when, as far as this check goes, the application may start without a relaunch. Main thread.
    virtual bool validate(const OVInstallationContext& context, OVInstallationValidatorCommandsCollector& collector) = 0;
};
