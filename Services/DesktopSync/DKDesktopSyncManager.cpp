/*
 * Turns each request into an action object and runs it on an operation queue that stays suspended
 * until the engine has answered a ping. run() starts the engine, connects, pings and resumes the
 * queue; a relaunch repeats all but the start, and an engine's end suspends the queue and closes
 * the transport. A count of engine ends ties each ping to the engine it was meant for. Outcomes
 * and notifications travel over the callbacks queue, and the delegate is told before and after
 * each action. Where locks nest, the order is request mutex, connection mutex, then m_mutex.
 */
#include "Services/DesktopSync/DKDesktopSyncManager.h"

#include <filesystem>
#include <future>
#include <string_view>
#include <system_error>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportError.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncAddDriveAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncChangeSyncAvailabilityAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncGetAddedDrivesAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncGetBatchStatusAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncGetRecentPathsAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncGetSkippedFilesAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncIgnoreSkipAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncManagerAddConnectedFolderAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncManagerFetchConnectedFoldersAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncManagerRemoveConnectedFolderAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncManagerStopSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncMountDriveAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncNetworkDiagnosticsAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncPathSubscriptionAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncPrepareLogsAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncRemoveDriveAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncResendStatusesForPathAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncStatsAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncTerminateAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncTriggerSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUnmountDriveAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateDriveAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsAction.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"

namespace {

// Used in both places where callAction() gives up on an engine: when it is down at the time of the
// call, and when the manager has gone before the operation's turn.
Error notRunningError()
{
    return Error::make(DKIPCTransportError::kDomain, DKDesktopSyncManager::kNotRunningCode,
                       DKDesktopSyncManager::kNotRunningMessage);
}

}  // namespace

// Builds the transport and the manager around the same serial callbacks queue, so what either of
// them delivers there is kept in one order.
std::shared_ptr<DKDesktopSyncManager> DKDesktopSyncManagerFactory::managerWithTransportConfiguration(
    DKIPCTransportConfiguration transportConfiguration, DKDesktopSyncLifecycleManagerConfiguration lifecycleManagerConfiguration)
{
    auto callbacksQueue = DispatchQueue::createSerial(DKDesktopSyncManager::kCallbacksQueueLabel);
    // Overwrites whatever endpoint type the caller set: this side is the client.
    transportConfiguration.endpointType = DKIPCTransportConfiguration::client;
    auto transport = DKIPCTransportZMQ::create(callbacksQueue, std::move(transportConfiguration),
                                               DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKDesktopSyncNotification::notificationClass());
    // Copied out before the next line moves the configuration away.
    auto logger = lifecycleManagerConfiguration.logger;
    auto lifecycle = DKDesktopSyncLifecycleManager::managerWithConfiguration(std::move(lifecycleManagerConfiguration));
    return DKDesktopSyncManager::create(std::move(transport), std::move(lifecycle), std::move(callbacksQueue), std::move(logger));
}

// Construction takes two steps because the handlers need a weak pointer to the manager, and no
// shared owner exists yet inside the constructor. The pointer is weak because the manager owns the
// lifecycle manager; a strong one would form a cycle and neither would be released.
std::shared_ptr<DKDesktopSyncManager> DKDesktopSyncManager::create(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                                   std::shared_ptr<DKDesktopSyncLifecycleManager> lifecycleManager,
                                                                   DispatchQueuePtr callbacksQueue,
                                                                   std::shared_ptr<Logger> logger)
{
    auto manager = std::shared_ptr<DKDesktopSyncManager>(
        new DKDesktopSyncManager(std::move(transport), std::move(lifecycleManager), std::move(callbacksQueue), std::move(logger)));
    std::weak_ptr<DKDesktopSyncManager> weakManager = manager;
    manager->m_lifecycleManager->setRelaunchHandler([weakManager] {
        if (auto self = weakManager.lock())
            self->engineRelaunched();
    });
    manager->m_lifecycleManager->setEndedHandler([weakManager] {
        if (auto self = weakManager.lock())
            self->engineEnded();
    });
    return manager;
}

DKDesktopSyncManager::DKDesktopSyncManager(std::shared_ptr<DKIPCTransportProtocol> transport,
                                           std::shared_ptr<DKDesktopSyncLifecycleManager> lifecycleManager,
                                           DispatchQueuePtr callbacksQueue, std::shared_ptr<Logger> logger)
    : m_transport(std::move(transport)), m_lifecycleManager(std::move(lifecycleManager)),
      m_callbacksQueue(std::move(callbacksQueue)), m_logger(std::move(logger)),
      m_relaunchPingQueue(DispatchQueue::createSerial(kRelaunchPingQueueLabel))
{
    // Requests made before run() has succeeded are held here and start once a ping has been
    // answered.
    m_actionsQueue.setSuspended(true);
}

DKDesktopSyncManager::~DKDesktopSyncManager()
{
    // The lifecycle manager is shared and can outlive this object, so the handlers set in create()
    // are taken out first.
    m_lifecycleManager->setRelaunchHandler(nullptr);
    m_lifecycleManager->setEndedHandler(nullptr);
    // A request still waiting for its reply ends within a poll slice; the waiting ones are dropped.
    m_actionsQueue.cancelAllOperations();
    // The same mutex guards connecting and engineEnded(), so the close and the flag change as one
    // step.
    MutexLock connection(m_connectionMutex);
    (void)m_transport->close();
    m_transportConnected = false;
}

std::shared_ptr<Logger> DKDesktopSyncManager::logger() const
{
    // Falls back to the shared logger when none was given at construction, so the result can be
    // used without a test for a missing one.
    return m_logger ? m_logger : Logger::sharedLogger();
}

void DKDesktopSyncManager::setDelegate(std::weak_ptr<DKDesktopSyncManagerDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

// Turns the weak delegate into a strong pointer, which keeps it alive for the caller's use, or
// null when it has gone. The mutex is released on return, so the delegate is called without it and
// may itself call setDelegate().
std::shared_ptr<DKDesktopSyncManagerDelegate> DKDesktopSyncManager::currentDelegate() const
{
    MutexLock lock(m_mutex);
    return m_delegate.lock();
}

// Opens the transport if it is not open yet and returns the end count and running state that go
// with this connection. The caller must hold m_requestMutex, as run() and pingRelaunchedEngine()
// do, so no request is using the transport meanwhile.
Expected<DKDesktopSyncManager::Connection> DKDesktopSyncManager::connectTransportLocked()
{
    MutexLock connection(m_connectionMutex);
    // The flag is set only after the transport runs and its listener is in place, so a failed
    // attempt leaves it false and the next call tries again. An open connection is reused without
    // adding a second listener.
    if (!m_transportConnected) {
        if (auto connected = m_transport->run(); !connected)
            return makeUnexpected(connected.error());
        std::weak_ptr<DKDesktopSyncManager> weakSelf = weak_from_this();
        // The listener holds the manager weakly: the manager owns the transport, so a strong
        // pointer kept here would hold both alive.
        m_transport->listenForIncomingNotificationWithBlock(
            [weakSelf](const std::shared_ptr<DKIPCTransportNotificationProtocol>& received) {
                auto self = weakSelf.lock();
                // The cast gives null for a notification of another type, which is then dropped.
                auto notification = std::dynamic_pointer_cast<DKDesktopSyncNotification>(received);
                if (!self || !notification)
                    return;
                // The delegate hears notifications on the same queue as outcomes. The manager may
                // go away while this block waits its turn, so the weak pointer is locked a second
                // time inside.
                self->m_callbacksQueue->async([weakSelf, notification] {
                    auto self = weakSelf.lock();
                    if (!self)
                        return;
                    if (auto delegate = self->currentDelegate())
                        delegate->desktopSyncManagerDidRecievedNotification(*self, notification);
                });
            });
        m_transportConnected = true;
    }
    // Read while the connection cannot be closed: an engine that ends after this closes it (and so ends
    // the ping that follows), one that ended before is not pinged.
    MutexLock lock(m_mutex);
    // The count is a snapshot for resumeActionsQueue(), which compares it with the count after the
    // ping to see whether the engine ended in between.
    return Connection{m_engineEnds, m_lifecycleManager->isUpAndRunning()};
}

// Lets the waiting requests run, but only for the engine that was pinged. The check and the resume
// share m_mutex with engineEnded(), so an end comes either before the check, and is seen, or after
// the resume, and suspends the queue again.
bool DKDesktopSyncManager::resumeActionsQueue(const Connection& connection)
{
    MutexLock lock(m_mutex);
    // For example, a connection made at count 2 is refused once an engine end has raised it to 3,
    // even if a new engine is already running: the answered ping says nothing about that one.
    if (m_engineEnds != connection.engineEnds || !m_lifecycleManager->isUpAndRunning())
        return false;
    m_actionsQueue.setSuspended(false);
    return true;
}

// Brings the engine to the point where requests flow: process up, transport open, ping answered,
// queue resumed. A failure at any step returns an error and does not resume the queue, so requests
// keep waiting and run() can be called again.
Status DKDesktopSyncManager::run()
{
    // Running and answered: nothing to do. Running but its ping went unanswered (a slow start): the
    // requests still wait, so ping it again rather than report success over a queue that never runs.
    if (m_lifecycleManager->isUpAndRunning() && !m_actionsQueue.isSuspended())
        return {};
    if (!m_lifecycleManager->isUpAndRunning())
        if (auto started = m_lifecycleManager->run(); !started)
            return makeUnexpected(Error::wrapping(kErrorDomain, -1, "Cannot run Sync Service - lifecycle manager error.",
                                                  started.error()));
    // Held from connecting to resuming, so a request still in progress finishes first and no other
    // one comes between the ping and the resume.
    MutexLock requesting(m_requestMutex);
    auto connection = connectTransportLocked();
    if (!connection)
        return makeUnexpected(Error::wrapping(kErrorDomain, -1, "Cannot run Sync Service, transport error", connection.error()));
    // An engine that is already down is not pinged, as that would only wait for an answer that
    // cannot come. With engineRunning false this test is skipped and the next one returns the
    // lifecycle error instead of the ping error.
    if (connection->engineRunning && !executePingLocked())
        return makeUnexpected(Error::make(kErrorDomain, -1, kPingNotReceivedMessage));
    // Also catches an engine that answered its ping and ended right after: resumeActionsQueue()
    // then finds a changed count or no running engine.
    if (!connection->engineRunning || !resumeActionsQueue(*connection))
        return makeUnexpected(Error::make(DKDesktopSyncLifecycleManager::kErrorDomain, -1, "Cannot run Sync Service."));
    return {};
}

// For callers that do not hold m_requestMutex; those that do use executePingLocked(). It only
// reports whether the engine answered and neither connects the transport nor resumes the queue.
bool DKDesktopSyncManager::executePing()
{
    MutexLock requesting(m_requestMutex);
    return executePingLocked();
}

// Uses the request for the added drives as the ping. It goes straight to the transport and not
// through callAction(), because the queue is suspended until a ping succeeds and the ping would
// wait for itself.
bool DKDesktopSyncManager::executePingLocked()
{
    auto response = DKDesktopSyncGetAddedDrivesAction().executeWithTransport(*m_transport);
    // Three things count as no answer: a failed exchange, an empty response and a response without
    // a result. What the result contains is not looked at.
    if (!response || !*response || !(*response)->result())
        return false;
    logger()->debug("pingResponse.result", {{"result", *(*response)->result()}});
    return true;
}

void DKDesktopSyncManager::engineRelaunched()
{
    // Called on the lifecycle queue, which must stay free for the next relaunch: the ping waits for the
    // engine's answer on the manager's own queue.
    std::weak_ptr<DKDesktopSyncManager> weakSelf = weak_from_this();
    m_relaunchPingQueue->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->pingRelaunchedEngine();
    });
}

// Does for a relaunched engine what run() does after starting one. No caller waits for the
// outcome, so failures are only logged.
void DKDesktopSyncManager::pingRelaunchedEngine()
{
    // The relaunched engine listens on the same endpoints: one ping proves it answers, then the
    // requests that waited meanwhile run in order.
    MutexLock requesting(m_requestMutex);
    auto connection = connectTransportLocked();
    if (!connection) {
        logger()->error("Cannot connect to the relaunched Sync Service", {{"error", connection.error().description()}});
        return;
    }
    if (!connection->engineRunning)
        return;  // it has ended again; its own relaunch pings the next one
    // The queue stays suspended after a missed ping. A later run() sees that and pings again,
    // although the engine counts as running.
    if (!executePingLocked()) {
        logger()->error(kPingNotReceivedMessage);
        return;
    }
    (void)resumeActionsQueue(*connection);
}

// Cuts the connection to an engine that has ended. m_requestMutex is deliberately not taken: a
// request waiting for its reply holds it, and closing the transport is what ends that wait.
void DKDesktopSyncManager::engineEnded()
{
    // Requests wait for the next engine's ping; the one waiting for this engine's reply ends now (the
    // closed transport fails it within a poll slice) and does not hold the request socket for the next.
    {
        // The count and the suspension change under one lock, so a resume that is about to happen
        // sees both. The block ends before the connection mutex is taken because
        // connectTransportLocked() locks that one first and m_mutex second; nesting them the other
        // way round here could deadlock.
        MutexLock lock(m_mutex);
        ++m_engineEnds;
        m_actionsQueue.setSuspended(true);
    }
    MutexLock connection(m_connectionMutex);
    // Nothing to close when the engine ended before a connection was made, or when the transport
    // has already been closed.
    if (!m_transportConnected)
        return;
    (void)m_transport->close();
    // Makes the next connectTransportLocked() run the transport and register its listener again.
    m_transportConnected = false;
}

// Only marks the lifecycle manager. The engine is not stopped and the queue is left as it is.
void DKDesktopSyncManager::terminating()
{
    m_lifecycleManager->setIsTerminating(true);
}

// Blocks the calling thread until the engine has ended or the limits have run out. It must not be
// called on the callbacks queue: the answer to the terminate request is delivered there and could
// not arrive during the wait.
void DKDesktopSyncManager::shutDown()
{
    // No relaunch from here on; the engine is asked to quit, and told by SIGTERM when that fails or it
    // does not end in time, then ended by SIGKILL. Each step is bounded, and so is the whole: an engine
    // that answered but waits for a stalled service before it exits does not hold the application's end.
    terminating();
    auto lifecycle = lifecycleManager();
    // Captures by reference, which holds because it is only called within this function. Both ways
    // of stopping the engine below end up here when nothing gentler works.
    auto endBySignals = [&] {
        (void)lifecycle->terminate();
        // An engine that ends within the grace period is not killed.
        if (lifecycle->waitUntilEnded(kEngineStopGrace))
            return;
        logger()->warning("The sync engine did not end after SIGTERM: it is killed",
                          {{"graceMilliseconds", kEngineStopGrace.count()}});
        (void)lifecycle->kill();
        if (!lifecycle->waitUntilEnded(kEngineKillWait))
            logger()->error("The sync engine did not end with the application");
    };
    if (lifecycle->isUpAndRunning() && isActionsQueueSuspended()) {
        // Its requests wait for a ping that never came: it is only told by signals.
        endBySignals();
    } else if (lifecycle->isUpAndRunning()) {
        // One deadline covers both the answer and the exit, so a slow answer leaves less time for
        // the exit. The steady clock keeps it unaffected by changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + kEngineEndLimit;
        // A promise can only be moved, while a std::function needs a callable that can be copied;
        // the shared_ptr lets both callbacks hold the same promise.
        auto answered = std::make_shared<std::promise<bool>>();
        auto outcome = answered->get_future();
        terminate(
            [answered, log = logger()](const std::optional<nlohmann::json>&) {
                log->info(kTerminatedGracefullyMessage);
                answered->set_value(true);
            },
            [answered](const std::optional<Error>&, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
                answered->set_value(false);
            });
        // The reply may come after the deadline (the engine then ends by the signals): the promise
        // outlives this wait.
        bool graceful = outcome.wait_until(deadline) == std::future_status::ready && outcome.get();
        // With a limit of, say, 5000 ms and an answer after 1200 ms, about 3800 ms are left for
        // the engine to exit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remainder can be slightly negative once the deadline has passed; it is raised to 0,
        // so the wait becomes a plain check of whether the engine has ended.
        if (!graceful || !lifecycle->waitUntilEnded(std::max(left, std::chrono::milliseconds(0)))) {
            // A false "answered" stands both for a terminate request that failed and for one
            // without a reply by the deadline.
            logger()->warning("The sync engine did not end after its terminate request",
                              {{"answered", graceful}, {"waitedMilliseconds", kEngineEndLimit.count()}});
            endBySignals();
        }
    }
    // The engine's sockets, when it left them behind.
    constexpr std::string_view kScheme = "ipc://";
    for (const auto& endpoint : {lifecycle->configuration().apiEndpoint, lifecycle->configuration().notifyEndpoint}) {
        // Only ipc endpoints leave a file behind, and an endpoint may not be set at all. The
        // engine's state is read again for each endpoint, as an engine that survived the signals
        // is still using its sockets.
        if (!endpoint || !endpoint->starts_with(kScheme) || lifecycle->isUpAndRunning())
            continue;
        std::filesystem::path socket = endpoint->substr(kScheme.size());
        // With an error code the filesystem calls report failures here instead of throwing while
        // the application ends.
        std::error_code error;
        // symlink_status does not follow links, so a link or an ordinary file at this path is left
        // alone, and a missing file simply does not count as a socket.
        if (std::filesystem::is_socket(std::filesystem::symlink_status(socket, error)))
            std::filesystem::remove(socket, error);
    }
}

// The path shared by the request methods below: checks the engine, queues the action, and later
// runs it and reports the outcome. With the engine down, failure is called at once and the action
// is queued all the same, so a caller may hear a second outcome later. Callers that need a single
// answer must filter, as DKDesktopSyncDrivesAdapter does.
void DKDesktopSyncManager::callAction(std::shared_ptr<DKDesktopSyncAction> action, Success success, Failure failure)
{
    bool running;
    {
        // With the lock a resume after the engine's relaunch cannot come between the check and the suspend.
        MutexLock lock(m_mutex);
        running = m_lifecycleManager->isUpAndRunning();
        // The engine's end may be noticed here before engineEnded() has run. Suspending now makes
        // the operation added below wait for the next answered ping.
        if (!running)
            m_actionsQueue.setSuspended(true);
    }
    if (!running) {
        auto error = notRunningError();
        logger()->warning("Desktop Sync Service not running. Adding operation to queue.", {{"error", error.description()}});
        if (failure)
            m_callbacksQueue->async([failure, error] { failure(error, nullptr); });
    }
    // The operation holds the transport and the queue itself and the manager only weakly, so the manager
    // is never released on the actions queue's own thread. The request mutex outlives the operation (see
    // its declaration).
    std::weak_ptr<DKDesktopSyncManager> weakSelf = weak_from_this();
    m_actionsQueue.addOperation([weakSelf, transport = m_transport, callbacksQueue = m_callbacksQueue,
                                 requestMutex = &m_requestMutex, action = std::move(action), success = std::move(success),
                                 failure = std::move(failure)] {
        // With the manager gone nothing is sent to the engine, but the caller still gets an
        // answer.
        if (weakSelf.expired()) {
            if (failure)
                failure(notRunningError(), nullptr);
            return;
        }
        // Runs a delegate call on the callbacks queue and waits for it, so the delegate has
        // returned before the action is sent, and hears of its end before the outcome is queued.
        // The wait also keeps the captured references valid. The strong pointer to the manager
        // lives only inside the block and is dropped on that queue. Code on the callbacks queue
        // must therefore not wait for an action to finish.
        auto tellDelegate = [&](const std::function<void(DKDesktopSyncManager&, DKDesktopSyncManagerDelegate&)>& call) {
            callbacksQueue->sync([&] {
                auto self = weakSelf.lock();
                auto delegate = self ? self->currentDelegate() : nullptr;
                if (delegate)
                    call(*self, *delegate);
            });
        };
        tellDelegate([&](DKDesktopSyncManager& self, DKDesktopSyncManagerDelegate& delegate) {
            delegate.desktopSyncManagerWillCallAction(self, *action);
        });
        // The lambda limits the mutex to the exchange itself. It is free again before the delegate
        // is told, so a ping does not have to wait for the delegate.
        auto executed = [&] {
            MutexLock requesting(*requestMutex);
            return action->executeWithTransport(*transport);
        }();
        // A failed exchange becomes a null response, which is how the delegate sees it.
        std::shared_ptr<DKIPCTransportResponseProtocol> response = executed ? *executed : nullptr;
        tellDelegate([&](DKDesktopSyncManager& self, DKDesktopSyncManagerDelegate& delegate) {
            delegate.desktopSyncManagerDidCallAction(self, *action, response);
        });
        // Two cases end here: a failed exchange, which passes its error, and one that succeeded
        // without a response, which passes no error at all. Failure callbacks must therefore cope
        // with an empty error.
        if (!executed || !response) {
            std::optional<Error> error = executed ? std::nullopt : std::optional<Error>(executed.error());
            if (failure)
                callbacksQueue->async([failure, error, response] { failure(error, response); });
            return;
        }
        // The result is copied into the block, which may run after this operation has ended.
        if (success)
            callbacksQueue->async([success, result = response->result()] { success(result); });
    });
}

// ---- Requests ----------------------------------------------------------------------------------------

void DKDesktopSyncManager::addedDrives(Success success, Failure failure)
{
    // The same request as the ping, but sent through the queue, so it waits its turn while the
    // engine is not ready.
    callAction(std::make_shared<DKDesktopSyncGetAddedDrivesAction>(), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::addDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation,
                                    Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncAddDriveAction>(drive, token, unsyncedContentLocation), std::move(success),
               std::move(failure));
}

// Asks the engine for its drives first and then sends either an update or an add. The second
// request is queued only after the first reply, so requests queued in the meantime come before it.
// A failed listing goes to the caller's failure.
void DKDesktopSyncManager::updateDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation,
                                       Success success, Failure failure)
{
    std::weak_ptr<DKDesktopSyncManager> weakSelf = weak_from_this();
    addedDrives(
        [weakSelf, drive, token, unsyncedContentLocation, success, failure](const std::optional<nlohmann::json>& reply) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Without an object there is no way to tell whether the engine knows the drive, so
            // neither request is sent.
            if (!reply || !reply->is_object()) {
                if (failure)
                    failure(DKIPCTransportError::errorWithDeserializationError(), nullptr);
                return;
            }
            // The engine lists its drives in an object keyed by drive id: with {"drives": {"d1":
            // {}}}, d1 is updated and d2 is added. A reply without "drives" also leads to an add.
            // The contains() tests must come first, because reading a missing key from a const
            // JSON object is undefined.
            bool known = reply->contains("drives") && (*reply)["drives"].is_object() &&
                         (*reply)["drives"].contains(drive.driveID());
            if (known) {
                self->logger()->debug("Update drive settings in Sync Service", {{"driveId", drive.driveID()}});
                self->callAction(std::make_shared<DKDesktopSyncUpdateDriveAction>(drive, token, unsyncedContentLocation),
                                 success, failure);
            } else {
                self->logger()->debug("Adding drive to Sync Service", {{"driveId", drive.driveID()}});
                self->addDrive(drive, token, unsyncedContentLocation, success, failure);
            }
        },
        failure);
}

void DKDesktopSyncManager::removeDrive(const Drive& drive, Success success, Failure failure)
{
    // The short form passes false for wipeUnsyncedFiles; wiping has to be asked for through the
    // other overload.
    removeDrive(drive, false, std::move(success), std::move(failure));
}

void DKDesktopSyncManager::removeDrive(const Drive& drive, bool wipeUnsyncedFiles, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncRemoveDriveAction>(drive, wipeUnsyncedFiles), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::mountDrive(const Drive& drive, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncMountDriveAction>(drive), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::startSync(const Drive& drive, Success success, Failure failure)
{
    // Starting a drive's sync and mounting it are the same request to the engine.
    mountDrive(drive, std::move(success), std::move(failure));
}

void DKDesktopSyncManager::unmountDrive(const Drive& drive, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncUnmountDriveAction>(drive), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::stopSync(const Drive& drive, Success success, Failure failure)
{
    // Not the mirror of startSync(): this is an action of its own, separate from the one
    // unmountDrive() sends.
    callAction(std::make_shared<DKDesktopSyncManagerStopSyncAction>(drive), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::triggerSync(const std::string& driveId, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncTriggerSyncAction>(driveId), std::move(success), std::move(failure));
}

// This and the other path methods share one action class, and its static functions choose the kind
// of request. Only this one takes the restore flag.
void DKDesktopSyncManager::subscribePaths(const std::vector<std::string>& paths, const std::string& driveId, bool restore,
                                          Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPathSubscriptionAction>(
                   DKDesktopSyncPathSubscriptionAction::subscribePathActionWithPaths(paths, driveId, restore)),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::unsubscribePaths(const std::vector<std::string>& paths, const std::string& driveId,
                                            Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPathSubscriptionAction>(
                   DKDesktopSyncPathSubscriptionAction::unsubscribePathsActionWithPaths(paths, driveId)),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::includePaths(const std::vector<std::string>& paths, const std::string& driveId, Success success,
                                        Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPathSubscriptionAction>(
                   DKDesktopSyncPathSubscriptionAction::includePathActionWithPaths(paths, driveId)),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::excludePaths(const std::vector<std::string>& paths, const std::string& driveId, Success success,
                                        Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPathSubscriptionAction>(
                   DKDesktopSyncPathSubscriptionAction::excludePathActionWithPaths(paths, driveId)),
               std::move(success), std::move(failure));
}

// Takes no paths, as the request applies to the drive as a whole.
void DKDesktopSyncManager::unsubscribeAllPathsDriveId(const std::string& driveId, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPathSubscriptionAction>(
                   DKDesktopSyncPathSubscriptionAction::unsubscribeAllActionWithDriveID(driveId)),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::subscribedPathsDriveId(const std::string& driveId, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPathSubscriptionAction>(
                   DKDesktopSyncPathSubscriptionAction::subscribedPathsActionWithDriveID(driveId)),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::resendStatusesForPath(const std::string& path, const std::string& driveId, Success success,
                                                 Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncResendStatusesForPathAction>(path, driveId), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::addConnectedFolder(const std::string& driveId, const std::string& localPath,
                                              const std::string& cloudPath, bool unregisterCloudSubfolders,
                                              Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncManagerAddConnectedFolderAction>(driveId, localPath, cloudPath,
                                                                              unregisterCloudSubfolders),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::removeConnectedFolder(const std::string& driveId, const std::string& localPath,
                                                 bool removeCloudFolder, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncManagerRemoveConnectedFolderAction>(driveId, localPath, removeCloudFolder),
               std::move(success), std::move(failure));
}

void DKDesktopSyncManager::fetchConnectedFolders(const std::string& driveId, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncManagerFetchConnectedFoldersAction>(driveId), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::fetchSyncFilesForDriveId(const std::string& driveId, uint64_t operationType, int64_t limit,
                                                    Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncGetRecentPathsAction>(driveId, operationType, limit), std::move(success),
               std::move(failure));
}

void DKDesktopSyncManager::fetchSkippedFilesForDriveId(const std::string& driveId, uint64_t category, int64_t limit,
                                                       Success success, Failure failure)
{
    // Callers choose only the category and the limit; the three flags and the last argument are
    // fixed for requests made here.
    callAction(std::make_shared<DKDesktopSyncGetSkippedFilesAction>(driveId, true, true, true, category, limit, -1),
               std::move(success), std::move(failure));
}

// The entries are taken by value and moved on, so a caller that gives them up avoids copying the
// JSON.
void DKDesktopSyncManager::ignoreSkippedFiles(const std::string& driveId, nlohmann::json entries, Success success,
                                              Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncIgnoreSkipAction>(driveId, std::move(entries)), std::move(success),
               std::move(failure));
}

void DKDesktopSyncManager::fetchBatchStatusForDriveId(const std::string& driveId, int64_t batchId, Success success,
                                                      Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncGetBatchStatusAction>(driveId, batchId), std::move(success), std::move(failure));
}

// Queued like any other request, even with the engine down. The check that spares a stopped engine
// these polls is in DKDesktopSyncDrivesAdapter.
void DKDesktopSyncManager::fetchStatsForDrive(const Drive& drive, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncStatsAction>(drive), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::updateSettingsWithParameters(const DKDesktopSyncUpdateSettingsRequestObject& parameters,
                                                        Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncUpdateSettingsAction>(parameters), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::changeSyncAvailability(bool enabled, Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncChangeSyncAvailabilityAction>(enabled), std::move(success), std::move(failure));
}

void DKDesktopSyncManager::networkDiagnosticWithDrive(const Drive& drive, const std::string& actionID,
                                                      const DKDesktopSyncNetworkDiagnosticsParameters& parameters,
                                                      Success success, Failure failure)
{
    // Logged before queuing, so the entry appears even if the engine is down and the request has
    // to wait. The parameters are left out of it.
    logger()->debug("Call network diagnostics",
                    {{"Drive", drive.driveName}, {"DriveID", drive.driveID()}, {"ActionID", actionID}});
    callAction(std::make_shared<DKDesktopSyncNetworkDiagnosticsAction>(drive, actionID, parameters), std::move(success),
               std::move(failure));
}

void DKDesktopSyncManager::prepareLogs(Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncPrepareLogsAction>(), std::move(success), std::move(failure));
}

// Asks the engine to quit, but as a queued request: it waits behind earlier ones and is not sent
// while the queue is suspended, which is why shutDown() tests for that first. It does not mark the
// lifecycle manager as terminating, so call terminating() beforehand, as shutDown() does, when no
// relaunch should follow.
void DKDesktopSyncManager::terminate(Success success, Failure failure)
{
    callAction(std::make_shared<DKDesktopSyncTerminateAction>(), std::move(success), std::move(failure));
}
