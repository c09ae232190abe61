/*
 * Each fire method encodes its event, pairs it with its kind in fireEventParams and passes both to
 * the send function; an instance built with an empty function sends nothing.
 */
#include "FinderExtension/Analytics/OVAnalytics.h"

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"

namespace finderextension {

OVAnalytics& OVAnalytics::sharedInstance()
{
    // Built once on first use, even when several threads arrive together. Both callbacks are
    // empty, so replies and errors are dropped.
    static OVAnalytics analytics([](const std::string& method, const nlohmann::json& params) {
        (void)OVOrvaneDriveClientBridge::sharedInstance().call(
            method, params, [](const nlohmann::json&) {}, [](const std::optional<Error>&) {});
    });
    return analytics;
}

OVAnalytics::OVAnalytics(Send send) : m_send(std::move(send)) {}

nlohmann::json OVAnalytics::fireEventParams(const char* kind, const nlohmann::ordered_json& data)
{
    // The data travels as a string of JSON, not as a nested object. The default error handler of
    // dump() would throw on a file name that is not valid UTF-8.
    return nlohmann::json{{"kind", kind}, {"data", data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}};
}

void OVAnalytics::fireContextMenuEvent(const ContextMenuAnalyticsRecord& event)
{
    if (m_send)
        m_send(kFireEventMethod, fireEventParams(ContextMenuAnalyticsRecord::kKind, event.encoded()));
}

void OVAnalytics::fireOpenedContextMenuEvent(const OpenedContextMenuAnalyticsRecord& event)
{
    if (m_send)
        m_send(kFireEventMethod, fireEventParams(OpenedContextMenuAnalyticsRecord::kKind, event.encoded()));
}

void OVAnalytics::firePartnerIntegrationEvent(const PartnerIntegrationAnalyticsRecord& event)
{
    if (m_send)
        m_send(kFireEventMethod, fireEventParams(PartnerIntegrationAnalyticsRecord::kKind, event.encoded()));
}

}  // namespace finderextension
