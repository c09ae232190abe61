#include "Services/RemoteActionService/Action/DKRemoteActionExecutor.h"

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}

std::shared_ptr<DKRemoteActionExecutor> DKRemoteActionExecutor::create(std::chrono::milliseconds retryTimeout)
{
    return std::make_shared<DKRemoteActionExecutor>(retryTimeout);
}

DKRemoteActionExecutor::DKRemoteActionExecutor(std::chrono::milliseconds retryTimeout)
    : m_retryTimeout(retryTimeout), m_operationQueue(kQueueName, 1)
{
}

DKRemoteActionExecutor::~DKRemoteActionExecutor()
{
    {
        MutexLock lock(m_mutex);
        m_stopping = true;
    }
    m_stopChanged.notify_all();
}

void DKRemoteActionExecutor::executeAction(const std::shared_ptr<DKRemoteAction>& action,
                                           const std::shared_ptr<Drive>& drive, Success success, Failure failure)
{
    std::string driveId = drive ? drive->driveID() : std::string();
    {
        MutexLock lock(m_mutex);
        auto& started = m_startedActions[driveId];
        if (started.contains(action->actionId())) {
            lock.unlock();
            DispatchQueue::global()->async([failure] {
                if (failure)
                    failure(Error::make(kErrorDomain, kAlreadyStartedCode, "Action is already started"));
            });
            return;
        }
        started[action->actionId()] = action;
    }
    action->setDelegate(weak_from_this());
    std::weak_ptr<DKRemoteActionExecutor> weakSelf = weak_from_this();
    m_operationQueue.addOperation([weakSelf, action, driveId, success = std::move(success), failure = std::move(failure)] {
        if (auto self = weakSelf.lock())
            self->run(action, driveId, success, failure);
    });
}

void DKRemoteActionExecutor::run(const std::shared_ptr<DKRemoteAction>& action, const std::string& driveId,
                                 const Success& success, const Failure& failure)
{
    bool succeeded = action->execute();
    for (int attempt = 1; !succeeded && attempt <= kRetries; ++attempt) {
        logger()->debug("Remote Action execution failed - retrying after timeout...",
                        {{"attempt", attempt},
                         {"retry_timeout", std::chrono::duration<double>(m_retryTimeout).count()}});
        if (!waitBeforeRetry())
            break;
        succeeded = action->resume();
    }
    if (succeeded) {
        if (success)
            DispatchQueue::global()->async(success);
    } else if (failure) {
        auto last = action->lastError();
        std::string description = last ? last->message : "Remote Action execution error.";
        Error error = Error::make(kErrorDomain, kFailedCode, description, {{"execution_attempts", kRetries + 1}});
        DispatchQueue::global()->async([failure, error] { failure(error); });
    }
    forget(driveId, action->actionId());
}

bool DKRemoteActionExecutor::waitBeforeRetry()
{
    MutexLock lock(m_mutex);
    auto deadline = std::chrono::steady_clock::now() + m_retryTimeout;
    while (!m_stopping)
        if (m_stopChanged.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    return !m_stopping;
}

void DKRemoteActionExecutor::forget(const std::string& driveId, const std::string& actionId)
{
    MutexLock lock(m_mutex);
    auto found = m_startedActions.find(driveId);
    if (found == m_startedActions.end())
        return;
    found->second.erase(actionId);
    if (found->second.empty())
        m_startedActions.erase(found);
}

void DKRemoteActionExecutor::remoteActionWillStartExecution(DKRemoteAction& action)
{
    logger()->debug("Remote action will start execution", {{"actionName", action.actionName()}});
}

void DKRemoteActionExecutor::remoteActionDidStartExecution(DKRemoteAction& action)
{
    logger()->debug("Remote action did start execution", {{"actionName", action.actionName()}});
}

void DKRemoteActionExecutor::remoteActionDidFinishExecution(DKRemoteAction& action)
{
    logger()->debug("Remote action did finished execution", {{"actionName", action.actionName()}});
}

void DKRemoteActionExecutor::remoteActionDidStopExecutionWithError(DKRemoteAction& action, const Error& error)
{
    logger()->error("Remote action did stop execution with error",
                    {{"actionName", action.actionName()}, {"error", error.message}});
}
