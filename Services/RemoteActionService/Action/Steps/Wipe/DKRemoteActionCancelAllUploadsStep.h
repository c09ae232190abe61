// The place in a wipe where the uploads would be cancelled before the sync engine stops; the engine
// drops a drive's uploads itself when it stops syncing it, so the step has nothing to do.
#pragma once

#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"

// Stateless.
class DKRemoteActionCancelAllUploadsStep final : public DKRemoteActionStepProtocol {
public:
    Status execute() override { return {}; }
    std::string description() const override { return "DKRemoteActionCancelAllUploadsStep"; }
};
