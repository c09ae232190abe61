// The application's single runner of device actions: one action at a time, an action that is already
// running is refused, a failed action is resumed after a wait up to four times, and the outcome goes
// to the caller's callbacks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/Models/Drive.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Dispatch/OperationQueue.h"
#include "Services/RemoteActionService/Action/DKRemoteAction.h"

// Owned by the application (shared with the service). Thread-safe: all methods. Actions run on the
// serial queue "com.orvane.queue.remote.action.executor"; callbacks run on the global queue. m_mutex
// guards the started actions and the stop flag; nothing is called under it.
class DKRemoteActionExecutor final : public DKRemoteActionDelegate,
                                     public std::enable_shared_from_this<DKRemoteActionExecutor> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.remote.action.executor";
    static constexpr const char* kQueueName = "com.orvane.queue.remote.action.executor";
    static constexpr int kAlreadyStartedCode = 0;
    static constexpr int kFailedCode = 1;
    static constexpr int kRetries = 4;  // after the first run: five attempts in all
    static constexpr auto kDefaultRetryTimeout = std::chrono::seconds(30);  // wait before each resume

    using Success = std::function<void()>;
    using Failure = std::function<void(const Error& error)>;

    static std::shared_ptr<DKRemoteActionExecutor> create(
        std::chrono::milliseconds retryTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(kDefaultRetryTimeout));
    explicit DKRemoteActionExecutor(std::chrono::milliseconds retryTimeout);
    // Ends a wait between retries at once; the running action ends after its current step.
    ~DKRemoteActionExecutor() override;

    // Returns at once. An action already handed in (for this drive, or without a drive) and not finished
    // fails with kErrorDomain 0 "Action is already started"; one whose attempts all failed with
    // kErrorDomain 1 (the action's last error as description, "execution_attempts" 5).
    void executeAction(const std::shared_ptr<DKRemoteAction>& action, const std::shared_ptr<Drive>& drive,
                       Success success, Failure failure);

    void remoteActionWillStartExecution(DKRemoteAction& action) override;
    void remoteActionDidStartExecution(DKRemoteAction& action) override;
    void remoteActionDidFinishExecution(DKRemoteAction& action) override;
    void remoteActionDidStopExecutionWithError(DKRemoteAction& action, const Error& error) override;

private:
    void run(const std::shared_ptr<DKRemoteAction>& action, const std::string& driveId, const Success& success,
             const Failure& failure);
    // False when the executor is being destroyed.
    bool waitBeforeRetry();
    void forget(const std::string& driveId, const std::string& actionId);

    // Set once in the constructor.
    const std::chrono::milliseconds m_retryTimeout;
    OperationQueue m_operationQueue;

    Mutex m_mutex;
    std::condition_variable_any m_stopChanged;
    bool m_stopping GUARDED_BY(m_mutex) = false;
    // drive id ("" for actions run without a drive) -> action id -> action.
    std::map<std::string, std::map<std::string, std::shared_ptr<DKRemoteAction>>> m_startedActions GUARDED_BY(m_mutex);
};
