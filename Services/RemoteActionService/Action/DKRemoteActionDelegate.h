// The reports an action sends about its run; every report is optional.
#pragma once

#include "Platform/Error.h"

class DKRemoteAction;

// Called on the thread that runs the action.
class DKRemoteActionDelegate {
public:
    virtual ~DKRemoteActionDelegate() = default;
    virtual void remoteActionWillStartExecution(DKRemoteAction&) {}
    virtual void remoteActionDidStartExecution(DKRemoteAction&) {}
    virtual void remoteActionDidFinishExecution(DKRemoteAction&) {}
    virtual void remoteActionDidStopExecutionWithError(DKRemoteAction&, const Error&) {}
};
