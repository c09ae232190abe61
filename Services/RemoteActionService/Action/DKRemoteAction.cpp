#include "Services/RemoteActionService/Action/DKRemoteAction.h"

#include "Common/Logger/Logger.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}

std::shared_ptr<DKRemoteAction> DKRemoteAction::actionWithActionId(std::string actionId, DKRemoteActionDetails details,
                                                                   bool storeable, Steps steps, Steps failureSteps)
{
    return std::make_shared<DKRemoteAction>(std::move(actionId), std::move(details), storeable, std::move(steps),
                                            std::move(failureSteps));
}

DKRemoteAction::DKRemoteAction(std::string actionId, DKRemoteActionDetails details, bool storeable, Steps steps,
                               Steps failureSteps)
    : m_actionId(std::move(actionId)), m_details(std::move(details)), m_storeable(storeable), m_steps(std::move(steps)),
      m_failureSteps(std::move(failureSteps))
{
}

void DKRemoteAction::setDelegate(std::weak_ptr<DKRemoteActionDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<DKRemoteActionDelegate> DKRemoteAction::delegate() const
{
    MutexLock lock(m_mutex);
    return m_delegate.lock();
}

std::size_t DKRemoteAction::stepCounter() const
{
    MutexLock lock(m_mutex);
    return m_stepCounter;
}

std::optional<Error> DKRemoteAction::lastError() const
{
    MutexLock lock(m_mutex);
    return m_lastError;
}

void DKRemoteAction::stopWithError(const Error& error)
{
    {
        MutexLock lock(m_mutex);
        m_lastError = error;
    }
    if (auto target = delegate())
        target->remoteActionDidStopExecutionWithError(*this, error);
}

bool DKRemoteAction::runSteps(std::size_t from)
{
    for (std::size_t index = from; index < m_steps.size(); ++index) {
        const auto& step = m_steps[index];
        logger()->debug("Remote Action will execute step", {{"step", step->description()}});
        auto result = step->execute();
        if (!result) {
            logger()->error("Remote Action, step execution failed with error",
                            {{"step", step->description()}, {"error", result.error().message}});
            stopWithError(result.error());
            return false;
        }
        logger()->debug("Remote Action did execute step", {{"step", step->description()}});
        MutexLock lock(m_mutex);
        ++m_stepCounter;
    }
    if (auto target = delegate())
        target->remoteActionDidFinishExecution(*this);
    return true;
}

bool DKRemoteAction::execute()
{
    if (m_steps.empty()) {
        stopWithError(Error::make(kErrorDomain, -1, "Cannot execute remote action because there are no steps to execute."));
        return false;
    }
    if (stepCounter() != 0) {
        logger()->error("Cannot execute action, it looks like action was already started - it should be resumed.",
                        {{"error", "Operation already started."}});
        return false;
    }
    auto target = delegate();
    if (target)
        target->remoteActionWillStartExecution(*this);
    if (target)
        target->remoteActionDidStartExecution(*this);
    return runSteps(0);
}

bool DKRemoteAction::resume()
{
    std::size_t from = stepCounter();
    if (from >= m_steps.size()) {
        stopWithError(Error::make(kErrorDomain, -1, "Cannot resume remote action because there are no steps to execute."));
        return false;
    }
    if (auto target = delegate())
        target->remoteActionDidStartExecution(*this);
    return runSteps(from);
}

void DKRemoteAction::executionFailure()
{
    nlohmann::json parameters{{"actionName", actionName()}, {"actionId", m_actionId}};
    if (m_failureSteps.empty()) {
        logger()->debug("There are no failure steps to execute", parameters);
        return;
    }
    logger()->debug("Executing failure steps", parameters);
    for (const auto& step : m_failureSteps)
        (void)step->execute();
}
