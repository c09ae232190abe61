// The extension's analytics facade. It keeps nothing itself: each event goes to the application as
// "analytics_fireEvent" {"kind": the event's kind, "data": its stored form as JSON text}, where the
// application's analytics service decodes and files it. No reply is awaited; with no connection to the
// application the event is dropped silently.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Analytics/MenuAnalyticsRecords.h"

namespace finderextension {

// Thread-safe: all methods (no state after construction). Events are sent on the caller's thread.
class OVAnalytics {
public:
    static constexpr const char* kFireEventMethod = "analytics_fireEvent";
    // Hands one call to the application; no reply is awaited.
    using Send = std::function<void(const std::string& method, const nlohmann::json& params)>;

    // The process's facade: sends through OVOrvaneDriveClientBridge's call block, which the extension's
    // service installs at every connection (nothing is sent while none is installed).
    static OVAnalytics& sharedInstance();
    explicit OVAnalytics(Send send);

    void fireContextMenuEvent(const ContextMenuAnalyticsRecord& event);
    void fireOpenedContextMenuEvent(const OpenedContextMenuAnalyticsRecord& event);
    void firePartnerIntegrationEvent(const PartnerIntegrationAnalyticsRecord& event);

    // The params of one "analytics_fireEvent" call (names in the data that are not UTF-8 are replaced).
    static nlohmann::json fireEventParams(const char* kind, const nlohmann::ordered_json& data);

private:
    // Set once in the constructor.
    const Send m_send;
};

}  // namespace finderextension
