#include "Services/DesktopSync/DKDesktopSyncNotification.h"

#include <cstdio>

DKDesktopSyncNotification::DKDesktopSyncNotification(std::optional<std::string> method, nlohmann::json params,
                                                     std::string topic)
    : m_method(std::move(method)), m_params(std::move(params)), m_topic(std::move(topic))
{
}

std::shared_ptr<DKDesktopSyncNotification> DKDesktopSyncNotification::notificationWithDict(const nlohmann::json& message)
{
    std::optional<std::string> method;
    nlohmann::json params;
    if (message.is_object()) {
        if (auto found = message.find("method"); found != message.end() && found->is_string())
            method = found->get<std::string>();
        if (auto found = message.find("params"); found != message.end())
            params = *found;
    }
    return std::make_shared<DKDesktopSyncNotification>(std::move(method), std::move(params));
}

Expected<DKIPCTransportNotificationList> DKDesktopSyncNotification::deserializeNotificationWithRawData(std::string_view rawData)
{
    if (!rawData.starts_with(kTopic))
        return makeUnexpected(Error::make(kErrorDomain, -1, "Notification has wrong topic."));
    auto body = rawData.substr(2);  // the topic's two letters, and only those
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(body.begin(), body.end());
    } catch (const nlohmann::json::exception& exception) {
        return makeUnexpected(Error::make("NSCocoaErrorDomain", 3840, exception.what()));
    }
    DKIPCTransportNotificationList notifications;
    if (value.is_object()) {
        notifications.push_back(notificationWithDict(value));
        return notifications;
    }
    if (value.is_array()) {
        for (const auto& element : value)
            if (element.is_object())
                notifications.push_back(notificationWithDict(element));
        return notifications;
    }
    return makeUnexpected(Error::make(kErrorDomain, -1, "Unknown data type in notification JSON"));
}

DKIPCTransportNotificationClass DKDesktopSyncNotification::notificationClass()
{
    return [](std::string_view rawData) { return deserializeNotificationWithRawData(rawData); };
}

Expected<std::string> DKDesktopSyncNotification::rawData() const
{
    return makeUnexpected(Error::make(kErrorDomain, -1, "A sync engine notification is only received."));
}

std::string DKDesktopSyncNotification::description() const
{
    char address[32];
    std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(this));
    return std::string("<DKDesktopSyncNotification: [") + address + "]self.method=" + m_method.value_or("(null)") +
           ", self.params=" + m_params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           ", self.topic=" + m_topic + ">";
}
