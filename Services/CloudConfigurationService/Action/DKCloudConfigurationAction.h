// The removal of a drive this computer is not entitled to: its steps run one after the other, and a
// failing step does not stop the ones after it (the user is told in any case).
#pragma once

#include <memory>
#include <vector>

#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"

// Run once, on the caller's thread (the service's poll completion), which it blocks.
class DKCloudConfigurationAction {
public:
    static constexpr const char* kErrorDomain = "com.orvane.cloudConfiguration.action.execute";
    using Steps = std::vector<std::shared_ptr<DKRemoteActionStepProtocol>>;

    static std::shared_ptr<DKCloudConfigurationAction> actionWithSteps(Steps steps);
    explicit DKCloudConfigurationAction(Steps steps);

    // Success when every step succeeded; without steps kErrorDomain -1 "Cannot execute action because
    // there are no steps to execute."; otherwise the first failing step's error.
    [[nodiscard]] Status execute();
    const Steps& steps() const { return m_steps; }

private:
    // Set once in the constructor.
    const Steps m_steps;
};
