// A notification of the external sync engine: a frame that begins with the topic "DS", followed by one
// JSON object {"method", "params"} or an array of them. The engine's transport reads every frame with
// deserializeNotificationWithRawData; the notifications are only ever received.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"

// Value object: immutable after construction, readable from any thread.
class DKDesktopSyncNotification final : public DKIPCTransportNotificationProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.syncService.notification.error";
    static constexpr const char* kTopic = "DS";

    DKDesktopSyncNotification(std::optional<std::string> method, nlohmann::json params, std::string topic = kTopic);
    // "method" and "params" of one message object; a missing member stays absent (null params).
    static std::shared_ptr<DKDesktopSyncNotification> notificationWithDict(const nlohmann::json& message);
    // Fails with "Notification has wrong topic." when the frame does not begin with "DS", with the
    // parser's error when the rest is not JSON, and with "Unknown data type in notification JSON" for a
    // value that is neither an object nor an array; an array element that is not an object is skipped.
    static Expected<DKIPCTransportNotificationList> deserializeNotificationWithRawData(std::string_view rawData);
    // The notification class given to the engine's transport.
    static DKIPCTransportNotificationClass notificationClass();

    const std::optional<std::string>& method() const { return m_method; }
    // Received only: no data.
    Expected<std::string> rawData() const override;
    std::optional<std::string> name() const override { return m_method; }
    const nlohmann::json& params() const override { return m_params; }
    std::string topic() const override { return m_topic; }
    // "<DKDesktopSyncNotification: [address]self.method=..., self.params=..., self.topic=...>"
    std::string description() const;

private:
    const std::optional<std::string> m_method;
    const nlohmann::json m_params;
    const std::string m_topic;
};
