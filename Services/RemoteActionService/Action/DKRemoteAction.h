// One device action: an ordered list of steps run strictly one after the other, counted as they succeed
// so that a later run resumes at the first step that did not, and the steps to run when it has failed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Dispatch/Mutex.h"
#include "Services/RemoteActionService/Action/DKRemoteActionDelegate.h"
#include "Services/RemoteActionService/DKRemoteActionDetails.h"
#include "Services/RemoteActionService/DKRemoteActionStepProtocol.h"

// Shared by the executor, the storage and the service. execute(), resume() and executionFailure() run
// the steps on the calling thread and block it; one run at a time (the executor ensures it). m_mutex
// guards the counters and the delegate; no step runs under it.
class DKRemoteAction {
public:
    using Steps = std::vector<std::shared_ptr<DKRemoteActionStepProtocol>>;
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.execute";

    static std::shared_ptr<DKRemoteAction> actionWithActionId(std::string actionId, DKRemoteActionDetails details,
                                                              bool storeable, Steps steps, Steps failureSteps);
    DKRemoteAction(std::string actionId, DKRemoteActionDetails details, bool storeable, Steps steps, Steps failureSteps);

    // First run of every step; false when a step failed (the later ones are not run), when there are no
    // steps, or when a step already succeeded in an earlier run (that action must be resumed).
    bool execute();
    // Runs the steps that have not succeeded yet, the failed one first; false when one fails again or
    // when none is left.
    bool resume();
    // Runs the failure steps; their results are not observed.
    void executionFailure();

    void setDelegate(std::weak_ptr<DKRemoteActionDelegate> delegate);

    const std::string& actionId() const { return m_actionId; }
    const DKRemoteActionDetails& details() const { return m_details; }
    bool storeable() const { return m_storeable; }
    const Steps& steps() const { return m_steps; }
    const Steps& failureSteps() const { return m_failureSteps; }
    std::string actionName() const { return m_details.actionName.value_or(""); }
    std::size_t stepCounter() const;
    // The error this action's last failing step reported, none before that.
    std::optional<Error> lastError() const;

private:
    bool runSteps(std::size_t from);
    void stopWithError(const Error& error);
    std::shared_ptr<DKRemoteActionDelegate> delegate() const;

    // Set once in the constructor.
    const std::string m_actionId;
    const DKRemoteActionDetails m_details;
    const bool m_storeable;
    const Steps m_steps;
    const Steps m_failureSteps;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::weak_ptr<DKRemoteActionDelegate> m_delegate GUARDED_BY(m_mutex);
    std::size_t m_stepCounter GUARDED_BY(m_mutex) = 0;
    std::optional<Error> m_lastError GUARDED_BY(m_mutex);
};
