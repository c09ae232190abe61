/*
 * Carries progress to the application along two paths that meet in send(). A regular report only
 * fires an event; the bus later calls the listener method, which asks the payload consumer for the
 * summary at that moment. An initial report skips the bus and brings its own payload.
 */
#include "FileSystem/Transfers/Upload/DKUploadProgressReporterEngine.h"

#include "Common/IPCNames/OVUploadEvent.h"

std::shared_ptr<DKUploadProgressReporterEngine> DKUploadProgressReporterEngine::create(
    Call call, std::shared_ptr<OVListenersDispatcher> listenersDispatcher, std::string driveId, std::shared_ptr<Logger> logger)
{
    // The constructor is private, so make_shared can't reach it. The dispatcher is copied, not
    // moved, because it is used again below.
    std::shared_ptr<DKUploadProgressReporterEngine> engine(
        new DKUploadProgressReporterEngine(std::move(call), listenersDispatcher, std::move(driveId), std::move(logger)));
    // Registration needs a shared_ptr to the engine, which doesn't exist yet inside the
    // constructor. Without a dispatcher regular reports do nothing, while initial ones are still
    // sent.
    if (listenersDispatcher) {
        auto type = OVEventType::of<DKUploadProgressReporterEngineNotifyEvent>();
        listenersDispatcher->addListener(engine, type);
        listenersDispatcher->setThrottle(kThrottle, type);
    }
    return engine;
}

DKUploadProgressReporterEngine::DKUploadProgressReporterEngine(Call call, std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
                                                               std::string driveId, std::shared_ptr<Logger> logger)
    : m_call(std::move(call)), m_listenersDispatcher(listenersDispatcher), m_driveId(std::move(driveId)),
      m_logger(std::move(logger))
{
}

void DKUploadProgressReporterEngine::setPayloadConsumer(PayloadConsumer consumer)
{
    MutexLock lock(m_mutex);
    m_payloadConsumer = std::move(consumer);
}

void DKUploadProgressReporterEngine::reportProgress()
{
    if (auto bus = m_listenersDispatcher.lock())
        bus->fireEvent(std::make_shared<DKUploadProgressReporterEngineNotifyEvent>());
}

void DKUploadProgressReporterEngine::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>&)
{
    PayloadConsumer consumer;
    {
        // The consumer is copied under the lock and called after it, so a slow one doesn't hold up
        // setPayloadConsumer. A consumer just replaced may therefore still run once.
        MutexLock lock(m_mutex);
        consumer = m_payloadConsumer;
    }
    nlohmann::json payload = consumer ? consumer() : nlohmann::json::object();
    // send() adds a key by name, which throws on an array or a plain value.
    if (!payload.is_object())
        payload = nlohmann::json::object();
    send(OVUploadEvent::didReceiveProgress.data(), std::move(payload), "Upload progress info sent", "Unable to send upload progress info");
}

void DKUploadProgressReporterEngine::reportInitialProgress(const nlohmann::json& progress)
{
    send(OVUploadEvent::didReceiveInitialProgress.data(), progress.is_object() ? progress : nlohmann::json::object(),
         "Initial upload progress info sent", "Unable to send initial upload progress info");
}

void DKUploadProgressReporterEngine::send(const char* method, nlohmann::json params, const char* sent, const char* failed)
{
    params["driveId"] = m_driveId;
    if (!m_call)
        return;
    // The callback holds neither the engine nor a strong reference to the logger, so it may run
    // after both are gone. It keeps the two text pointers as they are, so callers must pass string
    // literals.
    std::weak_ptr<Logger> logger = m_logger;
    m_call(method, params, [logger, sent, failed](bool success) {
        if (auto log = logger.lock())
            log->verbose(success ? sent : failed);
    });
}
