/*
 * Encodes an event into a kind and a data string and passes both to the send function on the
 * calling thread; the shared instance sends through the client bridge.
 */
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/Logger/Logger.h"

OVAnalytics& OVAnalytics::sharedInstance()
{
    // Made once and kept for the life of the process: events may be fired while it ends.
    static auto* shared = new OVAnalytics([](const std::string& method, const nlohmann::json& params) {
        OVOrvaneDriveClientBridge::sharedInstance().call(method, params, nullptr, nullptr);
    });
    return *shared;
}

OVAnalytics::OVAnalytics(Send send, std::shared_ptr<Logger> logger) : m_send(std::move(send)), m_logger(std::move(logger))
{
    m_coder.registerEveryKind();
}

void OVAnalytics::fireEvent(const AnalyticsEvent& event)
{
    auto descriptor = m_coder.encode(event);
    if (!descriptor) {
        (m_logger ? m_logger : Logger::sharedLogger())->error("Failed sending event: " + descriptor.error().message);
        return;
    }
    // With an empty send function the event is encoded and then dropped without a log line.
    if (m_send)
        m_send(kFireEventMethod, nlohmann::json{{"kind", descriptor->kind}, {"data", descriptor->dataString}});
}
