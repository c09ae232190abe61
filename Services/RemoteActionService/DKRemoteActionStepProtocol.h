// One step of a remote or cloud-configuration action: it starts one operation of a collaborator, blocks
// until that operation reports, and answers the outcome. A step keeps no state of its own, so a resumed
// action can run it again.
#pragma once

#include <string>

#include "Platform/Error.h"

// Runs on its action's thread; execute() may block without a time limit until the collaborator answers,
// so a collaborator must never need that thread to report.
class DKRemoteActionStepProtocol {
public:
    virtual ~DKRemoteActionStepProtocol() = default;
    // Success, or the step's error (see each step).
    [[nodiscard]] virtual Status execute() = 0;
    // The step's name in the action's logs ("step" parameter).
    virtual std::string description() const = 0;
};
