#include "FinderExtension/Analytics/OVAnalytics.h"

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"

namespace finderextension {

OVAnalytics& OVAnalytics::sharedInstance()
{
    static OVAnalytics analytics([](const std::string& method, const nlohmann::json& params) {
        (void)OVOrvaneDriveClientBridge::sharedInstance().call(
            method, params, [](const nlohmann::json&) {}, [](const std::optional<Error>&) {});
    });
    return analytics;
}

OVAnalytics::OVAnalytics(Send send) : m_send(std::move(send)) {}

nlohmann::json OVAnalytics::fireEventParams(const char* kind, const nlohmann::ordered_json& data)
{
    return nlohmann::json{{"kind", kind}, {"data", data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}};
}

void OVAnalytics::fireContextMenuEvent(const ContextMenuAnalyticsEvent& event)
{
    if (m_send)
        m_send(kFireEventMethod, fireEventParams(ContextMenuAnalyticsEvent::kKind, event.encoded()));
}

void OVAnalytics::fireOpenedContextMenuEvent(const OpenedContextMenuAnalyticsEvent& event)
{
    if (m_send)
        m_send(kFireEventMethod, fireEventParams(OpenedContextMenuAnalyticsEvent::kKind, event.encoded()));
}

void OVAnalytics::firePartnerIntegrationEvent(const PartnerIntegrationAnalyticsEvent& event)
{
    if (m_send)
        m_send(kFireEventMethod, fireEventParams(PartnerIntegrationAnalyticsEvent::kKind, event.encoded()));
}

}  // namespace finderextension
