// Sends the upload engine's progress summary to the application: "upload_didReceiveProgress" at most
// every half second (each report fires a notify event on the event bus, whose throttle keeps the latest
// and delivers it when its window closes), and "upload_didReceiveInitialProgress" at once. Every call
// carries the drive's id as "driveId". Nothing is retried: the next report sends a fresh summary.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Upload/UploadHostInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

// The bus event that marks new progress; it has no fields.
class DKUploadProgressReporterEngineNotifyEvent final : public OVEvent {};

// Thread-safe: the payload source is guarded by m_mutex and read outside it.
class DKUploadProgressReporterEngine final : public upload::OVUploadsProgressReporterEngine,
                                             public OVEventListener,
                                             public std::enable_shared_from_this<DKUploadProgressReporterEngine> {
public:
    static constexpr auto kThrottle = std::chrono::duration<double>(0.5);  // at most two progress calls a second
    // The IPC client's call: method, parameters, and the outcome (true: sent).
    using Call = std::function<void(const std::string& method, const nlohmann::json& params, std::function<void(bool)> done)>;

    // Registers on the bus for its notify event and sets that event's throttle. call: empty sends nothing.
    static std::shared_ptr<DKUploadProgressReporterEngine> create(Call call, std::shared_ptr<OVListenersDispatcher> listenersDispatcher,
                                                                  std::string driveId, std::shared_ptr<Logger> logger);

    void setPayloadConsumer(PayloadConsumer consumer) override;
    void reportProgress() override;
    void reportInitialProgress(const nlohmann::json& progress) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    DKUploadProgressReporterEngine(Call call, std::shared_ptr<OVListenersDispatcher> listenersDispatcher, std::string driveId,
                                   std::shared_ptr<Logger> logger);
    void send(const char* method, nlohmann::json params, const char* sent, const char* failed);

    // Set once in the constructor.
    const Call m_call;
    const std::weak_ptr<OVListenersDispatcher> m_listenersDispatcher;
    const std::string m_driveId;
    const std::shared_ptr<Logger> m_logger;

    // Guarded by m_mutex.
    Mutex m_mutex;
    PayloadConsumer m_payloadConsumer GUARDED_BY(m_mutex);
};
