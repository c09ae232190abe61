// A notification the server publishes to every client: {"name", "params"} with an empty object for no
// params. The frame has no topic prefix; subscribers take every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"

// Value object: immutable after construction, safe to read from any thread.
class DKIPCTransportGenericNotification : public DKIPCTransportNotificationProtocol {
public:
    // params: an object, or null for none.
    static std::shared_ptr<DKIPCTransportGenericNotification> notificationWithName(std::string name,
                                                                                   nlohmann::json params = nullptr);
    DKIPCTransportGenericNotification(std::optional<std::string> name, nlohmann::json params);

    // One notification from a frame; an empty list for a top-level array; the parser's error for a frame
    // that is not a JSON document. A "name" that is not text reads as no name.
    static Expected<DKIPCTransportNotificationList> deserializeNotificationWithRawData(std::string_view rawData);
    // The notification class given to transports.
    static DKIPCTransportNotificationClass notificationClass();

    Expected<std::string> rawData() const override;
    std::optional<std::string> name() const override { return m_name; }
    const nlohmann::json& params() const override { return m_params; }
    std::string topic() const override { return std::string(); }

    bool isEqualToNotification(const DKIPCTransportGenericNotification& other) const;
    // Equal only to a notification of this same class with equal name and params.
    bool isEqual(const DKIPCTransportNotificationProtocol* other) const;
    // hash(name) * 31 + hash(params), wrapping.
    uint64_t hash() const;
    std::string description() const;

private:
    // Set once in the constructor.
    std::optional<std::string> m_name;
    nlohmann::json m_params;
};
