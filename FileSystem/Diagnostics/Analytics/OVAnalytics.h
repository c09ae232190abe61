// The daemon's analytics facade. It sends nothing to the analytics service itself: every event is encoded
// into a descriptor and handed to the application over IPC ("analytics_fireEvent" with {"kind", "data"}),
// through the process's client bridge, without waiting for a reply.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/AnalyticsEvents/AnalyticsEventCoder.h"

class Logger;

// Thread-safe: all methods (the coder is only read after construction). Events are sent on the caller's
// thread.
class OVAnalytics {
public:
    static constexpr const char* kFireEventMethod = "analytics_fireEvent";
    // Hands one call to the application; no reply is awaited.
    using Send = std::function<void(const std::string& method, const nlohmann::json& params)>;

    // The process's facade: sends through OVOrvaneDriveClientBridge's call block (nothing while none is
    // installed) and logs to the shared logger.
    static OVAnalytics& sharedInstance();
    // A facade with the eleven kinds registered; null logger: the shared one.
    explicit OVAnalytics(Send send, std::shared_ptr<Logger> logger = nullptr);

    // Encodes the event and sends it; an event that cannot be encoded is logged ("Failed sending event: ...",
    // error level) and not sent.
    void fireEvent(const AnalyticsEvent& event);
    void fireFileMissingEvent(const FileMissingAnalyticsEvent& event) { fireEvent(event); }
    void fireFileSkippedEvent(const FileSkippedAnalyticsEvent& event) { fireEvent(event); }
    void fireAppStartupEvent(const AppStartupAnalyticsEvent& event) { fireEvent(event); }
    void fireNetworkEvent(const NetworkAnalyticsEvent& event) { fireEvent(event); }
    void firePerformanceEvent(const CallbackListingPerformanceAnalyticsEvent& event) { fireEvent(event); }
    void fireContextMenuEvent(const ContextMenuAnalyticsEvent& event) { fireEvent(event); }
    void fireOpenedContextMenuEvent(const OpenedContextMenuAnalyticsEvent& event) { fireEvent(event); }
    void firePartnerIntegrationEvent(const PartnerIntegrationAnalyticsEvent& event) { fireEvent(event); }
    void fireRenamingExcludedPathEvent(const RenamingExcludedPathAnalyticsEvent& event) { fireEvent(event); }

    const AnalyticsEventCoder& coder() const { return m_coder; }

private:
    // Set once in the constructor.
    AnalyticsEventCoder m_coder;
    const Send m_send;
    const std::shared_ptr<Logger> m_logger;
};
